#pragma once
#include <cstdint>
#include <vector>

#include "midi/correttore_tipi.h"
#include "midi/mappa_tempo.h"
#include "midi/stato_midi.h"

// What the wind phrase closures know of one channel of one track, taken from the track as
// it was before any closure was written.
struct TCanaleChiusure {
    struct TCC11 {
        int64_t Tick;
        int32_t Valore;
        size_t Indice;  // in the live track
    };
    std::vector<TCC11> CC11;
    std::vector<size_t> NoteOn;       // indices of note-ons with velocity above 0
    std::vector<size_t> NoteOnForti;  // indices of note-ons with velocity above 10
};

// A phrase end: the note-off at tick Fine of the note that started at Inizio (event indices
// IndiceOn, IndiceOff) after which no note of the channel sounds.
struct TFineFrase {
    uint8_t Canale = 0;
    size_t IndiceOn = 0;
    size_t IndiceOff = 0;
    int64_t Inizio = 0;
    int64_t Fine = 0;
    uint8_t Velocita = 0;
    bool Pedale = false;
};

struct TContestoChiusure {
    const TCorsaCorrettore& Corsa;
    TConsentiIntenzioneFiati Intenzione;
    TSecondiTempo Secondi;  // of the corrector's tempo map
};

// Counts a phrase end and, where the channel leads and the note allows it, writes the closure
// into the live track. Returns 0 when it is no phrase end at all, 1 for a phrase end without
// closure, 2 for an applied closure.
int32_t ChiudiFrase(const TContestoChiusure& contesto, TArrayEventi& traccia, const TCanaleChiusure& canale,
                    const TFineFrase& frase);
