#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "midi/evento_midi.h"

// The echo map of a song: for every channel the channel whose notes it repeats 0.08-0.5 s
// later (its main channel; itself when it repeats none) and that delay in seconds.
struct TMappaEco {
    std::array<int32_t, 16> Principale{};
    std::array<double, 16> Ritardo{};

    TMappaEco() {
        for (int32_t c = 0; c < 16; ++c) Principale[static_cast<size_t>(c)] = c;
    }
};

// Finds the map from the notes of the file; every channel its own main channel when the file
// cannot be read or has a division of 0. The drum channel is never an echo nor a main channel.
TMappaEco RilevaMappaEco(const std::string& nomeFile);

// The same from a song already read into one list, in any order: the notes are taken in time
// order (tick, then order key), so the tracks' times and tempo changes all count.
TMappaEco RilevaMappaEco(const TArrayEventi& eventi, uint16_t divisione);

// Refreshes the cached map unless it belongs to this file (full path) with this file age.
void AggiornaMappaEco(const std::string& nomeFile);

// The main channel the channel echoes, or the channel itself (then the delay is 0). Channels
// outside 0-15 come back unchanged. Reads the file only when the cache does not hold it.
// Guarded: safe from any thread.
int32_t CanaleEco(const std::string& nomeFile, int32_t canale, double& ritardo);
