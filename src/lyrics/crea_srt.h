#pragma once
#include <cstdint>
#include <string>

// Subtitles from the lyrics of a MIDI or KAR file. On success the SRT stands under its name
// with, beside it, the melody-alignment log (".sync_melodia.txt") and the word-timing file
// (".parole"); righe holds the number of cues and the message is empty. On failure righe is
// 0 and the message (when given) says why, in the interface language. A valid guide channel
// (0-15, not 9) moves whole-phrase lines onto the first note the singer plays. The title and
// artist found are kept for ScriviIntro.
bool CreaSrtDaMidi(const std::string& nomeMidi, const std::string& nomeSrt, int32_t& righe,
                   std::string* messaggio = nullptr, int32_t canaleGuida = -1);

// The title file (".intro.txt" in place of the path's extension) from the title and artist
// of the last build; nothing when neither was found. A write error is ignored.
void ScriviIntro(const std::string& percorso);
