#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/midi_taglio_file.h"

// The tempo map of the timing and cut routines and the conversions between ticks and seconds.

namespace midi_taglio {

struct TTempo {
    int64_t Tick = 0;
    uint32_t Tempo = 0;  // microseconds per quarter note
};
// Sorted by tick; equal ticks keep track order, then file order.
using TArrTempi = std::vector<TTempo>;

// Every 3-byte tempo event of every track, and the largest tick of any event.
void MappaTempi(const TArrTracce& tracce, TArrTempi& tempi, int64_t& ultimoTick);

double TickASecondi(const TArrTempi& tempi, uint16_t divisione, int64_t tick);

// The tick at a time in seconds, rounded with ties to even, never beyond ultimoTick.
int64_t SecondiATick(const TArrTempi& tempi, uint16_t divisione, int64_t ultimoTick, double secondi);

// TickASecondi for many ticks of one file: the walk up to each tempo change is done once,
// with the same arithmetic in the same order, so every answer is the same double.
struct TTabellaTempi {
    struct TStato {
        int64_t Tick = 0;          // tick of the tempo change that starts this state
        int64_t InizioSegmento = 0;
        double Secondi = 0;        // time at InizioSegmento
        uint32_t Tempo = 500000;
    };
    std::vector<TStato> Stati;  // Stati[k]: after the first k changes
    uint16_t Divisione = 480;
};

// A file read for timing: its tracks, tempo map and last tick.
struct TFileTempi {
    uint16_t Formato = 1;
    uint16_t Divisione = 480;
    TArrTracce Tracce;
    TArrTempi Tempi;
    int64_t UltimoTick = 0;
};

bool LeggiFileTempi(const std::string& nomeFile, TFileTempi& file);

TTabellaTempi CostruisciTabellaTempi(const TArrTempi& tempi, uint16_t divisione);
double SecondiDaTabella(const TTabellaTempi& tabella, int64_t tick);

}  // namespace midi_taglio
