#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/stato_eco.h"

// The working state of one echo and doubling detection, shared by the detector and the
// delayed-copy tests between two channels.

struct TNotaEco {
    int64_t Inizio = 0;  // onset tick
    uint8_t Altezza = 0;
    uint8_t Velocita = 0;
};

struct TCanaleEco {
    bool Esaminato = false;
    std::vector<TNotaEco> Note;  // note-ons with velocity above 0, by onset (stable)
    int32_t Programma = -1;      // first program of the channel, -1 none
    int32_t Gruppo = -1;
    // Written by the delayed-copy tests for the channel found to be the copy.
    bool Copia = false;
    int64_t RitardoCopia = 0;
    int32_t Principale = -1;
    std::vector<TSezEco> Sezioni;  // empty for a whole-song copy
};

struct TRilevamentoEco {
    std::array<TCanaleEco, 16> Canali;
    int32_t Divisione = 480;  // ticks per quarter note of the detection
    std::string Rapporto;     // report lines, each ending with a line feed
};
