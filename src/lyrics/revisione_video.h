#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The lyric lines a user keeps in a video, chosen without touching the SRT. The choice holds
// only while the audio and the SRT stay as they were when it was made.

struct TRigaVideo {
    int32_t Indice = 0;  // the cue the line comes from
    std::string Testo;   // trimmed
    bool Inclusa = true;
};
using TRigheVideo = std::vector<TRigaVideo>;

// One row per non-blank line of every text, all included.
TRigheVideo PreparaRigheVideo(const std::vector<std::string>& testi);

// The texts rebuilt from the rows: count items, each the included lines of its cue joined by
// single blanks (empty when none is included).
void FiltraRigheVideo(const TRigheVideo& righe, std::vector<std::string>& testi, int32_t conta);

// The included states of the earlier rows carried over to fresh rows of the same texts: only
// when both have as many rows, and row by row only where cue and text agree.
void RiprendiScelte(TRigheVideo& fresche, const TRigheVideo& precedenti);

// Audio path | its modification time | SRT path | MD5 of the SRT; empty when either is missing.
std::string FirmaRevisione(const std::string& audio, const std::string& srt);
