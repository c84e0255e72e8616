#pragma once
#include <cstdint>
#include <string>

// Writes a copy of the MIDI with the notes of one channel (0-based) moved by the semitones.
// False, and no copy left behind, for an unreadable file, a time-code division, a format
// above 1 or a note that would leave 0-127.
bool TrasponiCopia(const std::string& sorgente, const std::string& destinazione, int32_t canale,
                   int32_t semitoni);
