#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A flat list of the notes of a song, read straight from the file.
struct TNotaMidiInt {
    int64_t Inizio = 0;  // tick of the note-on
    int64_t Fine = -1;   // tick of its end; -1 when none was found in its track
    uint8_t Canale = 0;
    uint8_t Altezza = 0;
    uint8_t Velocita = 0;
};

// In file order (track by track, then as stored), not sorted by time.
using TNoteMidiIntArray = std::vector<TNotaMidiInt>;

// A repeated note-on of the same channel and pitch ends the note still open. The division
// is 480 for 0 or a time code. False, with no notes, for an unreadable file.
bool CaricaNoteMidiInt(const std::string& nomeFile, TNoteMidiIntArray& note, uint16_t& divisione);
