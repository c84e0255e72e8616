#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/midi_taglio_file.h"
#include "midi/mappa_tempo.h"

// The tempo map of the timing and cut routines and the conversions between ticks and seconds.

namespace midi_taglio {

// Sorted by tick; equal ticks keep track order, then file order.
using TArrTempi = TMappaTempo;

// Every 3-byte tempo event of every track, and the largest tick of any event.
void MappaTempi(const TArrTracce& tracce, TArrTempi& tempi, int64_t& ultimoTick);

double TickASecondi(const TArrTempi& tempi, uint16_t divisione, int64_t tick);

// The tick at a time in seconds, rounded with ties to even, never beyond ultimoTick.
int64_t SecondiATick(const TArrTempi& tempi, uint16_t divisione, int64_t ultimoTick, double secondi);

// A file read for timing: its tracks, tempo map and last tick.
struct TFileTempi {
    uint16_t Formato = 1;
    uint16_t Divisione = 480;
    TArrTracce Tracce;
    TArrTempi Tempi;
    int64_t UltimoTick = 0;
};

bool LeggiFileTempi(const std::string& nomeFile, TFileTempi& file);

// A note-on with velocity above 0.
struct TNotaAccesa {
    int64_t Tick = 0;
    uint8_t Canale = 0;
};

// A file read for its timing alone: the tempo map and last tick that LeggiFileTempi gives,
// and the note-ons of every track, without keeping the events.
struct TTempiNote {
    uint16_t Divisione = 480;
    TArrTempi Tempi;
    int64_t UltimoTick = 0;
    std::vector<TNotaAccesa> NoteAccese;
};

// False exactly when LeggiFileTempi is.
bool LeggiTempiNote(const std::string& nomeFile, TTempiNote& file);

// The same read of a file's bytes already in memory; with note false the note-ons are not
// kept (the timing alone).
bool LeggiTempiNote(std::span<const uint8_t> dati, TTempiNote& file, bool note);

// The map's segments for many ticks of one file (SecondiAlTick gives TickASecondi of each in
// O(log n), the same double).
TSecondiTempo SecondiTempi(const TArrTempi& tempi, uint16_t divisione);

}  // namespace midi_taglio
