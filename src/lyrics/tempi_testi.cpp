#include "lyrics/tempi_testi.h"

#include "platform/arrotonda.h"

namespace {

constexpr uint32_t kTempoPredefinito = 500000;

}  // namespace

TMappaTempiTesti MappaTempiTesti(const TArrayEventi& eventi, uint16_t divisione) {
    TMappaTempiTesti mappa;
    mappa.Divisione = divisione;
    for (const TEventoMidi& e : eventi) {
        if (e.Tipo != 0xFF || e.TipoMeta != 0x51 || e.Dati.size() != 3) continue;
        const uint32_t tempo = (uint32_t{e.Dati[0]} << 16) | (uint32_t{e.Dati[1]} << 8) | e.Dati[2];
        mappa.Tempi.push_back({e.Tick, tempo < 1 ? kTempoPredefinito : tempo});
    }
    return mappa;
}

int64_t TickInMs(const TMappaTempiTesti& mappa, int64_t tick) {
    const double divisione = mappa.Divisione;
    double microsecondi = 0;
    double tempo = kTempoPredefinito;
    int64_t precedente = 0;
    for (const midi_taglio::TTempo& t : mappa.Tempi) {
        if (t.Tick >= tick) break;
        microsecondi += static_cast<double>(t.Tick - precedente) * tempo / divisione;
        tempo = t.Tempo;
        precedente = t.Tick;
    }
    return platform::Arrotonda((microsecondi + static_cast<double>(tick - precedente) * tempo / divisione) / 1000.0);
}
