/*
 * Converts between ticks and time under changing tempo. AggiungiTempi collects tempo events into a
 * map of two parallel vectors, which OrdinaMappaTempo must sort before it is searched. From the
 * map, SecondiTempo builds cumulative segments for repeated lookups, while one TickAiSecondi
 * overload walks the map directly without storing them. The clock functions at the end do the same
 * sums one event at a time. TempoDopo holds the rule for a written tempo of 0 that the segments
 * and the clock share.
 */
#include "midi/mappa_tempo.h"

#include <algorithm>

#include "platform/arrotonda.h"

namespace {


// The tempo a segment runs at after an entry, by the caller's rule for a tempo of 0.
int32_t TempoDopo(int32_t prima, int32_t scritto, TTempoNullo nullo) {
    // With tnScritto a 0 passes through unchanged. Otherwise it becomes the default tempo or
    // leaves the previous one running.
    if (scritto > 0 || nullo == TTempoNullo::tnScritto) return scritto;
    return nullo == TTempoNullo::tnPredefinito ? kTempoPredefinito : prima;
}

}  // namespace

bool ETempoAccettato(const TEventoMidi& e, TPayloadTempo payload) {
    return e.ETempo() && (payload == TPayloadTempo::ptAlmenoTre || e.Dati.size() == 3);
}

// Appends without sorting, so tracks can be added one after another; entry k of both vectors
// describes the same change.
void AggiungiTempi(TMappaTempo& mappa, const TArrayEventi& eventi, TPayloadTempo payload) {
    for (const TEventoMidi& e : eventi) {
        if (!ETempoAccettato(e, payload)) continue;
        mappa.Tick.push_back(e.Tick);
        mappa.Microsecondi.push_back(static_cast<int32_t>(e.MicrosecondiQuarto()));
    }
}

void OrdinaMappaTempo(TMappaTempo& mappa) {
    if (std::is_sorted(mappa.Tick.begin(), mappa.Tick.end())) return;
    std::vector<size_t> ordine(mappa.Tick.size());
    for (size_t i = 0; i < ordine.size(); ++i) ordine[i] = i;
    // Sorts indices, so both vectors can be rearranged alike. Stability matters: of several
    // changes at one tick, the last one added must stay last, because the lookups take that one.
    std::stable_sort(ordine.begin(), ordine.end(), [&](size_t a, size_t b) { return mappa.Tick[a] < mappa.Tick[b]; });
    TMappaTempo ordinata;
    ordinata.Tick.reserve(ordine.size());
    ordinata.Microsecondi.reserve(ordine.size());
    for (const size_t i : ordine) {
        ordinata.Tick.push_back(mappa.Tick[i]);
        ordinata.Microsecondi.push_back(mappa.Microsecondi[i]);
    }
    mappa = std::move(ordinata);
}

int32_t TempoScrittoAlTick(const TMappaTempo& mappa, int64_t tick) {
    // A change exactly at tick already applies: with changes at 0 and 960, tick 960 gets the
    // second. Before the first change the default holds.
    const auto dopo = std::upper_bound(mappa.Tick.begin(), mappa.Tick.end(), tick);
    if (dopo == mappa.Tick.begin()) return kTempoPredefinito;
    return mappa.Microsecondi[static_cast<size_t>(dopo - mappa.Tick.begin() - 1)];
}

int32_t TempoAlTick(const TMappaTempo& mappa, int64_t tick) {
    const int32_t tempo = TempoScrittoAlTick(mappa, tick);
    // TickDaMs divides by this result, so a written 0 must not get through.
    return tempo > 0 ? tempo : kTempoPredefinito;
}

double MsTraTick(const TMappaTempo& mappa, int32_t divisione, int64_t a, int64_t b) {
    // The tempo at a is used for the whole span, even if it changes before b. At division 480 and
    // 500000 microseconds, 240 ticks give 250 ms.
    return static_cast<double>(b - a) * TempoAlTick(mappa, a) / divisione / 1000.0;
}

int64_t TickDaMs(const TMappaTempo& mappa, int32_t divisione, double ms, int64_t tick) {
    return platform::Arrotonda(static_cast<double>(divisione) * ms * 1000.0 / TempoAlTick(mappa, tick));
}

namespace {

// The running segment taken past change k of the map; false when the change is skipped.
inline bool PassaCambio(TSecondiTempo::TSegmento& s, const TMappaTempo& mappa, size_t k, int32_t divisione,
                        TTempoNullo nullo, TOrdineDivisioni ordine) {
    // A skipped change leaves the segment untouched, so the old tempo runs on across it.
    if (mappa.Microsecondi[k] <= 0 && nullo == TTempoNullo::tnIgnorato) return false;
    // The stretch up to the change is timed at the old tempo, so this must come before Tick and
    // Microsecondi are replaced. At division 480, 960 ticks at 500000 microseconds add 1 second.
    s.Secondi += SecondiTratto(ordine, divisione, mappa.Tick[k] - s.Tick, s.Microsecondi);
    s.Tick = mappa.Tick[k];
    s.Microsecondi = TempoDopo(s.Microsecondi, mappa.Microsecondi[k], nullo);
    return true;
}

// The tick at a time inside the segment that holds it.
int64_t TickNelSegmento(const TSecondiTempo::TSegmento& s, int32_t divisione, double secondi, int64_t limite) {
    const int64_t ticks = platform::Arrotonda(divisione * (secondi - s.Secondi) * 1'000'000.0 / s.Microsecondi);
    // Compared before adding so that an endless segment saturates instead of overflowing.
    return ticks >= limite - s.Tick ? limite : s.Tick + ticks;
}

}  // namespace

TSecondiTempo SecondiTempo(const TMappaTempo& mappa, int32_t divisione, TTempoNullo nullo,
                           TOrdineDivisioni ordine) {
    TSecondiTempo tempi;
    tempi.Divisione = divisione;
    tempi.Ordine = ordine;
    tempi.Segmenti.reserve(mappa.Tick.size() + 1);
    TSecondiTempo::TSegmento s;  // a copy kept in registers while the vector grows
    // The starting segment is stored even for an empty map; the lookups rely on at least one being
    // there.
    tempi.Segmenti.push_back(s);
    for (size_t k = 0; k < mappa.Tick.size(); ++k)
        if (PassaCambio(s, mappa, k, divisione, nullo, ordine)) tempi.Segmenti.push_back(s);
    return tempi;
}

int64_t TickAiSecondi(const TMappaTempo& mappa, int32_t divisione, TTempoNullo nullo, TOrdineDivisioni ordine,
                      double secondi, int64_t limite) {
    TSecondiTempo::TSegmento s;
    for (size_t k = 0; k < mappa.Tick.size(); ++k) {
        // Works on a copy, so that when the change lies at or past the wanted time, s is still the
        // segment that holds it.
        TSecondiTempo::TSegmento prossimo = s;
        if (!PassaCambio(prossimo, mappa, k, divisione, nullo, ordine)) continue;
        // Changes at tick 0 end no segment: the time they reach is not looked at.
        if (prossimo.Tick != 0 && prossimo.Secondi >= secondi) break;
        s = prossimo;
    }
    return TickNelSegmento(s, divisione, secondi, limite);
}

double TickAlSecondoSmpte(uint16_t divisione) {
    if ((divisione & 0x8000) == 0) return 0.0;
    // In SMPTE form the high byte is the negated frame rate and the low byte the ticks per frame:
    // 0xE728 gives 256 - 231 = 25 frames of 40 ticks, or 1000 ticks per second. Code 29 stands for
    // 29.97.
    const int codice = 256 - (divisione >> 8);
    const double immagini = codice == 29 ? 29.97 : codice;
    return immagini * (divisione & 0xFF);
}

double SecondiAlTick(const TSecondiTempo& tempi, int64_t tick) {
    if (tempi.TickAlSecondo > 0.0) return static_cast<double>(tick) / tempi.TickAlSecondo;
    // Starting at the second segment guarantees that one precedes the result, even for a tick
    // before the first change.
    const auto dopo = std::upper_bound(tempi.Segmenti.begin() + 1, tempi.Segmenti.end(), tick,
                                       [](int64_t t, const TSecondiTempo::TSegmento& s) { return t < s.Tick; });
    const TSecondiTempo::TSegmento& s = *(dopo - 1);
    return s.Secondi + SecondiTratto(tempi.Ordine, tempi.Divisione, tick - s.Tick, s.Microsecondi);
}

int64_t TickAiSecondi(const TSecondiTempo& tempi, double secondi, int64_t limite) {
    const auto& segmenti = tempi.Segmenti;
    // A time exactly on a boundary stays in the segment that ends there, matching the break in the
    // overload that walks the map.
    auto fine = std::lower_bound(segmenti.begin() + 1, segmenti.end(), secondi,
                                 [](const TSecondiTempo::TSegmento& s, double t) { return s.Secondi < t; });
    // Changes at tick 0 end no segment: the time they reach is not looked at.
    while (fine != segmenti.end() && fine->Tick == segmenti.front().Tick) ++fine;
    return TickNelSegmento(*(fine - 1), tempi.Divisione, secondi, limite);
}

double AvanzaAlTick(TOrologioTempo& orologio, int64_t tick) {
    // The elapsed stretch is timed at the tempo in force so far, so events should be fed in tick
    // order.
    orologio.Secondi += SecondiTratto(orologio.Ordine, orologio.Divisione, tick - orologio.Tick, orologio.Microsecondi);
    orologio.Tick = tick;
    return orologio.Secondi;
}

void CambiaTempo(TOrologioTempo& orologio, int32_t scritto) {
    // Takes effect from the clock's current tick, so the clock must first be advanced to the
    // change.
    orologio.Microsecondi = TempoDopo(orologio.Microsecondi, scritto, orologio.Nullo);
}

double AvanzaOrologio(TOrologioTempo& orologio, const TEventoMidi& e) {
    // Time is taken before the event's own tempo applies, so a tempo event is stamped under the
    // old tempo.
    const double secondi = AvanzaAlTick(orologio, e.Tick);
    if (ETempoAccettato(e, orologio.Payload)) CambiaTempo(orologio, static_cast<int32_t>(e.MicrosecondiQuarto()));
    return secondi;
}
