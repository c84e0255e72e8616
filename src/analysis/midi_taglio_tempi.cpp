#include "analysis/midi_taglio_tempi.h"

#include <algorithm>

#include "platform/arrotonda.h"

namespace midi_taglio {
namespace {

constexpr uint32_t kTempoIniziale = 500000;

double SecondiSegmento(int64_t ticks, uint32_t tempo, uint16_t divisione) {
    return static_cast<double>(ticks) * tempo / 1'000'000.0 / divisione;
}

bool ETempo(const TEvT& e) { return e.Dati.size() == 6 && e.Dati[0] == 0xFF && e.Dati[1] == 0x51 && e.Dati[2] == 3; }

// segmento + the rounded ticks, saturating at the last tick (a tempo of 0 gives an endless
// segment).
int64_t TickNelSegmento(int64_t inizioSegmento, double ticks, int64_t ultimoTick) {
    const int64_t arrotondati = platform::Arrotonda(ticks);
    if (arrotondati >= ultimoTick - inizioSegmento) return ultimoTick;
    return inizioSegmento + arrotondati;
}

}  // namespace

void MappaTempi(const TArrTracce& tracce, TArrTempi& tempi, int64_t& ultimoTick) {
    tempi.clear();
    ultimoTick = 0;
    for (const TTraccia& t : tracce) {
        for (const TEvT& e : t.Eventi) {
            ultimoTick = std::max(ultimoTick, e.Tick);
            if (ETempo(e)) tempi.push_back({e.Tick, (uint32_t{e.Dati[3]} << 16) | (uint32_t{e.Dati[4]} << 8) | e.Dati[5]});
        }
    }
    std::stable_sort(tempi.begin(), tempi.end(), [](const TTempo& a, const TTempo& b) { return a.Tick < b.Tick; });
}

bool LeggiFileTempi(const std::string& nomeFile, TFileTempi& file) {
    if (!LeggiMidiFile(nomeFile, file.Formato, file.Divisione, file.Tracce)) return false;
    MappaTempi(file.Tracce, file.Tempi, file.UltimoTick);
    return true;
}

TTabellaTempi CostruisciTabellaTempi(const TArrTempi& tempi, uint16_t divisione) {
    TTabellaTempi tabella;
    tabella.Divisione = divisione;
    tabella.Stati.reserve(tempi.size() + 1);
    TTabellaTempi::TStato stato;
    tabella.Stati.push_back(stato);
    for (const TTempo& t : tempi) {
        if (t.Tick > stato.InizioSegmento) {
            stato.Secondi += SecondiSegmento(t.Tick - stato.InizioSegmento, stato.Tempo, divisione);
            stato.InizioSegmento = t.Tick;
        }
        stato.Tempo = t.Tempo;
        stato.Tick = t.Tick;
        tabella.Stati.push_back(stato);
    }
    return tabella;
}

double SecondiDaTabella(const TTabellaTempi& tabella, int64_t tick) {
    // The changes that lie before the tick count; one exactly at the tick does not.
    const auto dopo = std::lower_bound(tabella.Stati.begin() + 1, tabella.Stati.end(), tick,
                                       [](const TTabellaTempi::TStato& s, int64_t t) { return s.Tick < t; });
    const TTabellaTempi::TStato& s = *(dopo - 1);
    return s.Secondi + SecondiSegmento(tick - s.InizioSegmento, s.Tempo, tabella.Divisione);
}

double TickASecondi(const TArrTempi& tempi, uint16_t divisione, int64_t tick) {
    return SecondiDaTabella(CostruisciTabellaTempi(tempi, divisione), tick);
}

int64_t SecondiATick(const TArrTempi& tempi, uint16_t divisione, int64_t ultimoTick, double secondi) {
    uint32_t tempo = kTempoIniziale;
    double tempoTrascorso = 0;
    int64_t inizioSegmento = 0;
    const auto ticksRestanti = [&] { return divisione * (secondi - tempoTrascorso) * 1'000'000.0 / tempo; };
    for (const TTempo& t : tempi) {
        if (t.Tick > inizioSegmento) {
            const double segmento = SecondiSegmento(t.Tick - inizioSegmento, tempo, divisione);
            if (tempoTrascorso + segmento >= secondi) return TickNelSegmento(inizioSegmento, ticksRestanti(), ultimoTick);
            tempoTrascorso += segmento;
            inizioSegmento = t.Tick;
        }
        tempo = t.Tempo;
    }
    return TickNelSegmento(inizioSegmento, ticksRestanti(), ultimoTick);
}

}  // namespace midi_taglio
