#pragma once
// The per-track work of the breath phrasing, for the module's own files.
#include <array>
#include <cstdint>
#include <vector>

#include "midi/evento_midi.h"
#include "midi/mappa_tempo.h"

// What the whole file tells every track.
struct TContestoRespiro {
    int32_t Divisione = 480;
    std::array<int32_t, 16> PrimoProgramma{};  // first program change in file order, 0 none
    TMappaTempo Tempi;                          // every track's tempo events
};

// Phrases the wind lines of one track, drawing from the seeded generator; true when any event
// was added or moved.
bool ElaboraRespiroCanali(TArrayEventi& traccia, const TContestoRespiro& contesto);
