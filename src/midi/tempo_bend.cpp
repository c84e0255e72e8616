#include "midi/tempo_bend.h"

#include <algorithm>

#include "midi/traccia_midi.h"
#include "platform/arrotonda.h"

int32_t TempoAlTick(const TMappaTempo& mappa, int64_t tick) {
    const auto dopo = std::upper_bound(mappa.Tick.begin(), mappa.Tick.end(), tick);
    if (dopo == mappa.Tick.begin()) return kTempoDiRiserva;
    const int32_t tempo = mappa.Microsecondi[static_cast<size_t>(dopo - mappa.Tick.begin() - 1)];
    return tempo > 0 ? tempo : kTempoDiRiserva;
}

double MsTraTick(const TMappaTempo& mappa, int32_t divisione, int64_t a, int64_t b) {
    return static_cast<double>(b - a) * TempoAlTick(mappa, a) / divisione / 1000.0;
}

int64_t TickDaMs(const TMappaTempo& mappa, int32_t divisione, double ms, int64_t tick) {
    return platform::Arrotonda(static_cast<double>(divisione) * ms * 1000.0 / TempoAlTick(mappa, tick));
}

bool AggiornaRangeBend(TRangeBend& range, const TEventoMidi& e) {
    if (e.Tipo != 0xB0) return false;
    switch (e.Dato1) {
        case 101: range.Registro101 = e.Dato2; break;
        case 100: range.Registro100 = e.Dato2; break;
        case 98:
        case 99:
            if (range.AzzeraConNrpn) range.Registro101 = range.Registro100 = 127;
            break;
        case 6:
            if (e.Dato2 == 0 || range.Registro101 != 0 || range.Registro100 != 0) return false;
            range.Semitoni = e.Dato2;
            return true;
        default: break;
    }
    return false;
}

void RinumeraOrdine(TArrayEventi& traccia) {
    OrdinaEventi(traccia);
    for (size_t i = 0; i < traccia.size(); ++i) traccia[i].Ordine = static_cast<int32_t>(i * 4);
}

void RicostruisciTraccia(TArrayEventi& traccia, const std::vector<bool>& marcati, TArrayEventi&& aggiunti) {
    TArrayEventi nuova;
    nuova.reserve(traccia.size() + aggiunti.size());
    for (size_t i = 0; i < traccia.size(); ++i)
        if (!marcati[i]) nuova.push_back(std::move(traccia[i]));
    for (auto& e : aggiunti) nuova.push_back(std::move(e));
    OrdinaEventi(nuova);
    traccia = std::move(nuova);
}
