#pragma once
#include <cstdint>

#include "midi/evento_midi.h"
#include "midi/mappa_tempo.h"

// Ticks of the lyrics to milliseconds of the song.
struct TMappaTempiTesti {
    uint16_t Divisione = 480;
    TMappaTempo Tempi;  // in tick order
};

// Every tempo meta event with exactly 3 bytes of a tick-sorted list; a tempo of 0 counts as
// the default 500000 microseconds per quarter.
TMappaTempiTesti MappaTempiTesti(const TArrayEventi& eventi, uint16_t divisione);

// Milliseconds from the start, rounded to the nearest integer (ties to even).
int64_t TickInMs(const TMappaTempiTesti& mappa, int64_t tick);
