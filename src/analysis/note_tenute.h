#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The notes of a song per channel as a synthesizer plays them: key, velocity and how long the
// key is held.

struct TNotaTenuta {
    uint8_t Tasto = 0;
    uint8_t Velocita = 0;
    double Secondi = 0.0;  // from note-on to note-off, at the song's tempo map
};

using TNoteTenuteCanali = std::array<std::vector<TNotaTenuta>, 16>;

// A note without an end in its track is held to the song's last tick. False, with no notes,
// for a file that cannot be read.
bool LeggiNoteTenute(const std::string& NomeFile, TNoteTenuteCanali& Note);
