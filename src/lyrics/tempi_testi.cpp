#include "lyrics/tempi_testi.h"

#include "platform/arrotonda.h"

TMappaTempiTesti MappaTempiTesti(const TArrayEventi& eventi, uint16_t divisione) {
    TMappaTempiTesti mappa;
    mappa.Divisione = divisione;
    AggiungiTempi(mappa.Tempi, eventi, TPayloadTempo::ptSoloTre);
    for (int32_t& tempo : mappa.Tempi.Microsecondi)
        if (tempo < 1) tempo = kTempoPredefinito;
    return mappa;
}

// Summed in microseconds and turned into milliseconds once, so that a time of a whole number
// of half milliseconds rounds as written.
int64_t TickInMs(const TMappaTempiTesti& mappa, int64_t tick) {
    const double divisione = mappa.Divisione;
    double microsecondi = 0;
    double tempo = kTempoPredefinito;
    int64_t precedente = 0;
    for (size_t k = 0; k < mappa.Tempi.Tick.size() && mappa.Tempi.Tick[k] < tick; ++k) {
        microsecondi += static_cast<double>(mappa.Tempi.Tick[k] - precedente) * tempo / divisione;
        tempo = mappa.Tempi.Microsecondi[k];
        precedente = mappa.Tempi.Tick[k];
    }
    return platform::Arrotonda((microsecondi + static_cast<double>(tick - precedente) * tempo / divisione) / 1000.0);
}
