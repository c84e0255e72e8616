#pragma once
#include <cstddef>
#include <span>

#include "midi/correttore_tipi.h"

// Where a pass sits in the corrector's run.
enum class TFasePasso {
    fpPrimaDelleTracce,  // over every track, before the per-track loop
    fpNellaTraccia,      // inside the per-track loop, after its sort and before its rebuild
    fpSuOgniTraccia,     // after the loop: each pass over every track before the next starts
    fpSullaCanzone,      // once over all tracks
    fpDopoIlRapporto,    // once, after the run's statistics lines
};

// One pass of the order. Esegui gets the run and the index of the track to work on (passes
// of the song-wide phases ignore the index). A pass not built yet has no Esegui and is
// skipped, as if its letter were off.
struct TPassoCorrettore {
    const char* Nome;
    TFasePasso Fase;
    void (*Esegui)(TCorsaCorrettore& corsa, size_t traccia);
};

// The passes in the order they run; within a phase, table order is run order.
std::span<const TPassoCorrettore> OrdinePassiCorrettore();

// Runs every built pass of the phase (on each track for the per-track phases other than
// fpNellaTraccia, which the driver runs track by track through EseguiPassiTraccia).
void EseguiFase(TCorsaCorrettore& corsa, TFasePasso fase);
void EseguiPassiTraccia(TCorsaCorrettore& corsa, size_t traccia);
