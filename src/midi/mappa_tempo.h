#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "midi/evento_midi.h"

// The tempo map of a song: its Set Tempo events, the tempo in force at a tick, and ticks <->
// seconds. The passes time their events through this one map; what differs between them
// (which payloads count, what a tempo of 0 means, the order of the divisions) is a parameter,
// so that each pass keeps giving, bit for bit, the times it always gave.

// Microseconds per quarter note before the first tempo event (120 beats per minute).
inline constexpr int32_t kTempoPredefinito = 500000;

// Which Set Tempo events a reader takes: any with at least the three value bytes, or only
// those whose payload is exactly three bytes (the length the file format defines).
enum class TPayloadTempo { ptAlmenoTre, ptSoloTre };

// A Set Tempo meta event (0xFF 0x51) whose payload the rule accepts; its value is the
// event's MicrosecondiQuarto().
bool ETempoAccettato(const TEventoMidi& e, TPayloadTempo payload);

// Every tempo event of a song: ticks ascending (equal ticks in the order they were gathered,
// so the later of two at one tick wins) and the microseconds per quarter note of each as
// written (0 included), in two parallel arrays.
struct TMappaTempo {
    std::vector<int64_t> Tick;
    std::vector<int32_t> Microsecondi;
};

// Appends the list's tempo events in list order: call once per track, first track first, and
// sort at the end. A caller that times only some tracks passes only those.
void AggiungiTempi(TMappaTempo& mappa, const TArrayEventi& eventi, TPayloadTempo payload);

// Sorts the entries by tick; entries of one tick keep their order.
void OrdinaMappaTempo(TMappaTempo& mappa);

// The value of the last entry at or before the tick, as written; 500000 when none.
int32_t TempoScrittoAlTick(const TMappaTempo& mappa, int64_t tick);

// As TempoScrittoAlTick, but 500000 also when that entry holds a value that is not a usable
// tempo (0 or below).
int32_t TempoAlTick(const TMappaTempo& mappa, int64_t tick);

// Milliseconds from tick a to tick b at the tempo in force at a (negative when b is
// earlier).
double MsTraTick(const TMappaTempo& mappa, int32_t divisione, int64_t a, int64_t b);

// Ticks that the given milliseconds last at the tempo in force at the tick, rounded to the
// nearest with ties to even.
int64_t TickDaMs(const TMappaTempo& mappa, int32_t divisione, double ms, int64_t tick);

// ---- Ticks <-> seconds across tempo changes ----

// What an entry with a tempo of 0 (or below) does to the running time.
enum class TTempoNullo {
    tnScritto,     // taken as written: time stands still until the next change
    tnPrecedente,  // changes nothing: the tempo before it goes on
    tnPredefinito, // counts as 500000
    tnIgnorato     // is not there: the segment before it goes on unsplit
};

// The order of the divisions in ticks x tempo / (division x 1e6). The double orders differ
// only in the last bit, single precision by far more; each pass keeps the one its thresholds
// were set with.
enum class TOrdineDivisioni {
    odDivisionePoiMilione,  // ticks x tempo / division / 1e6
    odMilionePoiDivisione,  // ticks x tempo / 1e6 / division
    odProdotto,             // ticks x tempo / (division x 1e6)
    odSingola               // as odProdotto, both terms and the quotient in single precision
};

// The map as segments with the time at each start, for O(log n) conversions. Segment 0 starts
// at tick 0 with 500000; then one segment per entry, entries of one tick giving segments of
// length 0 (the last of them holds the tempo in force).
struct TSecondiTempo {
    struct TSegmento {
        int64_t Tick = 0;
        double Secondi = 0.0;  // time at Tick
        int32_t Microsecondi = kTempoPredefinito;
    };
    std::vector<TSegmento> Segmenti;
    int32_t Divisione = 480;
    TOrdineDivisioni Ordine = TOrdineDivisioni::odProdotto;
    // A SMPTE time-code division counts ticks per second and no tempo applies: when above 0,
    // seconds are ticks / TickAlSecondo.
    double TickAlSecondo = 0.0;
};

// Ticks per second of a division word with the top bit set (frames per second, 29 meaning
// 29.97 drop-frame, times ticks per frame); 0 for ticks per quarter note.
double TickAlSecondoSmpte(uint16_t divisione);

// The segments of a sorted map at the division (ticks per quarter note).
TSecondiTempo SecondiTempo(const TMappaTempo& mappa, int32_t divisione, TTempoNullo nullo,
                           TOrdineDivisioni ordine);

// Seconds of ticks at a tempo, divided in the given order. Inline: the walks call it for
// every event, and the order is the same all along a walk.
inline double SecondiTratto(TOrdineDivisioni ordine, int32_t divisione, int64_t ticks, int32_t microsecondi) {
    const double prodotto = static_cast<double>(ticks) * microsecondi;
    switch (ordine) {
        case TOrdineDivisioni::odDivisionePoiMilione: return prodotto / divisione / 1'000'000.0;
        case TOrdineDivisioni::odMilionePoiDivisione: return prodotto / 1'000'000.0 / divisione;
        case TOrdineDivisioni::odSingola:
            return static_cast<float>(prodotto) / static_cast<float>(divisione * 1'000'000.0);
        case TOrdineDivisioni::odProdotto: break;
    }
    return prodotto / (divisione * 1'000'000.0);
}

// Seconds from tick 0 to the tick (a tick before 0 is timed at the first segment's tempo).
double SecondiAlTick(const TSecondiTempo& tempi, int64_t tick);

// SecondiAlTick for the ticks of one walk in time order (a track): segmento, 0 at the walk's
// start, keeps the segment of the last tick, so each call steps on from there instead of
// searching the map. The same double as SecondiAlTick; a tick earlier than the last one
// starts over from segment 0. Inline: the walks call it for every note.
inline double SecondiAlTickDa(const TSecondiTempo& tempi, int64_t tick, size_t& segmento) {
    if (tempi.TickAlSecondo > 0.0) return static_cast<double>(tick) / tempi.TickAlSecondo;
    const auto& segmenti = tempi.Segmenti;
    if (segmento >= segmenti.size() || (segmento > 0 && tick < segmenti[segmento].Tick)) segmento = 0;
    // The last segment from 1 on that starts at or before the tick, as the search finds it.
    while (segmento + 1 < segmenti.size() && segmenti[segmento + 1].Tick <= tick) ++segmento;
    const TSecondiTempo::TSegmento& s = segmenti[segmento];
    return s.Secondi + SecondiTratto(tempi.Ordine, tempi.Divisione, tick - s.Tick, s.Microsecondi);
}

// The tick at a time: the segment that holds it is the one before the first change whose time
// reaches it (so a time equal to a change's time lies at the end of the segment before), and
// the ticks into it are rounded to the nearest, ties to even. Never beyond limite; a segment
// of tempo 0 (tnScritto) never ends, so its answers are limite.
int64_t TickAiSecondi(const TSecondiTempo& tempi, double secondi,
                      int64_t limite = std::numeric_limits<int64_t>::max());
// The same answer for one time, walking the map only up to the segment that holds it: a
// single lookup needs no table.
int64_t TickAiSecondi(const TMappaTempo& mappa, int32_t divisione, TTempoNullo nullo, TOrdineDivisioni ordine,
                      double secondi, int64_t limite = std::numeric_limits<int64_t>::max());

// ---- The running time of a walk in time order ----

// Passes that walk a sorted song once time each event as they go: the step from the event
// before at the tempo in force, added event by event (a sum whose last bits differ from the
// segments' above, and theirs).
struct TOrologioTempo {
    int32_t Divisione = 480;
    TOrdineDivisioni Ordine = TOrdineDivisioni::odProdotto;
    TTempoNullo Nullo = TTempoNullo::tnScritto;
    TPayloadTempo Payload = TPayloadTempo::ptSoloTre;
    double Secondi = 0.0;  // at Tick
    int64_t Tick = 0;
    int32_t Microsecondi = kTempoPredefinito;
};

// The time of the event; a tempo event then sets the tempo of the steps after it.
double AvanzaOrologio(TOrologioTempo& orologio, const TEventoMidi& e);

// The same in two steps, for walks over events kept in another shape.
double AvanzaAlTick(TOrologioTempo& orologio, int64_t tick);
void CambiaTempo(TOrologioTempo& orologio, int32_t scritto);
