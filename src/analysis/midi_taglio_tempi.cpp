#include "analysis/midi_taglio_tempi.h"

#include <algorithm>

namespace midi_taglio {
namespace {

// The cut routines' timing: a written tempo of 0 counts, and ticks are divided by a million first.
constexpr TTempoNullo kNullo = TTempoNullo::tnScritto;
constexpr TOrdineDivisioni kOrdine = TOrdineDivisioni::odMilionePoiDivisione;

bool ETempo(const TEvT& e) { return e.Dati.size() == 6 && e.Dati[0] == 0xFF && e.Dati[1] == 0x51 && e.Dati[2] == 3; }

}  // namespace

void MappaTempi(const TArrTracce& tracce, TArrTempi& tempi, int64_t& ultimoTick) {
    tempi = TArrTempi{};
    ultimoTick = 0;
    for (const TTraccia& t : tracce) {
        for (const TEvT& e : t.Eventi) {
            ultimoTick = std::max(ultimoTick, e.Tick);
            if (!ETempo(e)) continue;
            tempi.Tick.push_back(e.Tick);
            tempi.Microsecondi.push_back((e.Dati[3] << 16) | (e.Dati[4] << 8) | e.Dati[5]);
        }
    }
    OrdinaMappaTempo(tempi);
}

bool LeggiFileTempi(const std::string& nomeFile, TFileTempi& file) {
    if (!LeggiMidiFile(nomeFile, file.Formato, file.Divisione, file.Tracce)) return false;
    MappaTempi(file.Tracce, file.Tempi, file.UltimoTick);
    return true;
}

// A tempo of 0 is kept: time stands still there, and a cut after it lands on the last tick.
TSecondiTempo SecondiTempi(const TArrTempi& tempi, uint16_t divisione) {
    return SecondiTempo(tempi, divisione, kNullo, kOrdine);
}

double TickASecondi(const TArrTempi& tempi, uint16_t divisione, int64_t tick) {
    return SecondiAlTick(SecondiTempi(tempi, divisione), tick);
}

int64_t SecondiATick(const TArrTempi& tempi, uint16_t divisione, int64_t ultimoTick, double secondi) {
    return TickAiSecondi(tempi, divisione, kNullo, kOrdine, secondi, ultimoTick);
}

}  // namespace midi_taglio
