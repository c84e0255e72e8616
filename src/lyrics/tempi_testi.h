#pragma once
#include <cstdint>

#include "analysis/midi_taglio_tempi.h"
#include "midi/evento_midi.h"

// Ticks of the lyrics to milliseconds of the song.
struct TMappaTempiTesti {
    uint16_t Divisione = 480;
    midi_taglio::TArrTempi Tempi;  // in tick order
};

// Every tempo meta event with exactly 3 bytes of a tick-sorted list; a tempo of 0 counts as
// the default 500000 microseconds per quarter.
TMappaTempiTesti MappaTempiTesti(const TArrayEventi& eventi, uint16_t divisione);

// Milliseconds from the start, rounded to the nearest integer (ties to even).
int64_t TickInMs(const TMappaTempiTesti& mappa, int64_t tick);
