#pragma once
#include <cstdint>
#include <string>

// The echo steps of a channel's isolation. Both read the whole song, change only the one
// channel and write the destination the caller names as a format-0 file of one track. Both
// give false, writing nothing, for the drum channel (9) or a channel outside 0-15, an empty
// or existing destination, a missing source, a song of format 2 or with a time-code or zero
// division, and when nothing changes.

// On an echo copy: drops the echo notes that clash with a pitch the main part has already
// moved to, and sets every other matched echo note 10 below the main note's smoothed
// velocity. On a main channel: evens out the loudness and lengthens the notes by the largest
// echo delay, within the rests.
bool FondiEcoMidi(const std::string& origine, const std::string& destinazione, int32_t canale);

// Softens (mode 1) or removes the notes of a delayed echo copy that repeat its main channel's
// notes, as the delayed-echo state of the song analysis describes it (stato_eco.h).
bool RimuoviEcoSfasatoMidi(const std::string& origine, const std::string& destinazione, int32_t canale);
