/*
 * Writes balancing gains into a MIDI event list as channel volume (controller 7).
 * ApplicaBilanciamentoRuoliMidi sorts the list and freezes a copy, and Tempi times that copy.
 * ScalaVolumi then changes the existing volumes in place, SeguiCurva appends the steps of each
 * curve, and a last sort merges the appended events.
 */
#include "balance/curve_midi.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "midi/mappa_tempo.h"
#include "midi/traccia_midi.h"
#include "platform/arrotonda.h"
#include "platform/unita.h"

namespace {

// Gain lookup by channel and time: a curve wins over the static gain, and a channel with neither
// counts as 0 dB. Massimo is subtracted from each result, so none is above 0.
struct TGuadagniCanali {
    std::span<const TProfiloLoudness> Curve;
    std::span<const double> Statici;
    double Massimo = 0.0;

    double Guadagno(size_t c, double t) const {
        if (c < Curve.size() && !Curve[c].empty()) {
            const double finestra = std::max(0.0, std::trunc(t * 10.0));
            // At 2.37 s this reads window 23; past the end the last window holds. The 1e15 limit
            // keeps the conversion to an integer in range.
            const size_t w = std::min(Curve[c].size() - 1, static_cast<size_t>(std::min(finestra, 1e15)));
            return Curve[c][w] - Massimo;
        }
        return (c < Statici.size() ? Statici[c] : 0.0) - Massimo;
    }

    uint8_t Scala(uint8_t valore, size_t c, double t) const {
        if (valore == 0) return 0;
        // A curve value of -6 dB with Massimo 2 gives -8 dB, a factor of 10^(-8/40) = 0.631, so
        // volume 100 becomes 63. The lower bound of 1 keeps a quiet channel from being muted.
        const int64_t v = platform::Arrotonda(valore * platform::RapportoMidiDaDb(Guadagno(c, t)));
        return static_cast<uint8_t>(std::clamp<int64_t>(v, 1, 127));
    }
};


TEventoMidi NuovoVolume(int64_t tick, uint8_t canale, uint8_t valore, int64_t ordine) {
    return EventoControllo(tick, canale, 7, valore, static_cast<int32_t>(ordine));
}

// Channels without notes count too, as does the static gain of a channel that follows a curve.
double MassimoGuadagno(std::span<const TProfiloLoudness> curve, std::span<const double> statici) {
    double massimo = 0.0;
    for (double g : statici) massimo = std::max(massimo, g);
    for (const TProfiloLoudness& curva : curve) {
        for (double g : curva) massimo = std::max(massimo, g);
    }
    return massimo;
}

struct TTempi {
    std::vector<double> Secondi;  // per event of the copy
    // Starts with one default segment, so SeguiCurva always has a segment to index.
    std::vector<TSecondiTempo::TSegmento> Segmenti{TSecondiTempo::TSegmento{}};
    std::array<bool, 16> ConNote{};
};

TTempi Tempi(const TArrayEventi& copia, uint16_t divisione) {
    TTempi t;
    t.Secondi.resize(copia.size());
    // A tempo of 0 times what follows at 500000 but starts no segment: the volume steps go on
    // at the tempo before it.
    TOrologioTempo orologio;
    orologio.Divisione = divisione;
    orologio.Nullo = TTempoNullo::tnPredefinito;
    for (size_t i = 0; i < copia.size(); ++i) {
        const TEventoMidi& e = copia[i];
        t.Secondi[i] = AvanzaOrologio(orologio, e);
        if (ETempoAccettato(e, TPayloadTempo::ptSoloTre) && e.MicrosecondiQuarto() > 0)
            t.Segmenti.push_back({e.Tick, t.Secondi[i], static_cast<int32_t>(e.MicrosecondiQuarto())});
        if (e.ENotaOn()) t.ConNote[e.Canale] = true;
    }
    return t;
}

// Existing volumes scaled at their own time; a channel without one gets 100, scaled, just
// before its first note.
void ScalaVolumi(TArrayEventi& eventi, const TArrayEventi& copia, const TTempi& t, const TGuadagniCanali& g) {
    // New events go to the end of eventi, so its first copia.size() entries still match copia
    // index by index.
    std::array<bool, 16> conVolume{};
    for (size_t i = 0; i < copia.size(); ++i) {
        const TEventoMidi& e = copia[i];
        if (!e.EMessaggioCanale() || !t.ConNote[e.Canale]) continue;
        if (e.EControllo(7)) {
            eventi[i].Dato2 = g.Scala(e.Dato2, e.Canale, t.Secondi[i]);
            conVolume[e.Canale] = true;
        } else if (e.ENotaOn() && !conVolume[e.Canale]) {
            eventi.push_back(NuovoVolume(e.Tick, e.Canale, g.Scala(100, e.Canale, t.Secondi[i]), int64_t{e.Ordine} - 1));
            conVolume[e.Canale] = true;
        }
    }
}

// The channel's volume in 100 ms steps, written only where it changes.
void SeguiCurva(TArrayEventi& eventi, const TArrayEventi& copia, const TTempi& t, const TGuadagniCanali& g,
                uint16_t divisione, uint8_t c) {
    // No volume equals -1, so the first window always writes one.
    int32_t scritto = -1;
    uint8_t attuale = 100;
    // Time only grows over the windows, so both positions move forward and the events and segments
    // are walked once.
    size_t posizione = 0;
    size_t segmento = 0;
    const size_t finestre = g.Curve[c].size();
    for (size_t j = 0; j < finestre; ++j) {
        const double secondi = static_cast<double>(j) * 0.1;
        while (segmento + 1 < t.Segmenti.size() && t.Segmenti[segmento + 1].Secondi <= secondi) ++segmento;
        const TSecondiTempo::TSegmento& s = t.Segmenti[segmento];
        // With division 480 and 500000 microseconds per quarter, 0.1 s is 480 x 0.1 x 1000000 /
        // 500000 = 96 ticks after the segment's start.
        const int64_t tick = s.Tick + platform::Arrotonda(divisione * (secondi - s.Secondi) * 1000000.0 / s.Microsecondi);
        for (; posizione < copia.size() && copia[posizione].Tick <= tick; ++posizione) {
            const TEventoMidi& e = copia[posizione];
            // Taken from the copy, which holds the unscaled volume; reading eventi would apply the
            // gain twice.
            if (e.EControllo(7) && e.Canale == c) attuale = e.Dato2;
        }
        const uint8_t valore = g.Scala(attuale, c, secondi);
        if (valore == scritto) continue;
        // The very low order key puts the step ahead of the file's own events on the same tick,
        // and adding j keeps steps that share a tick in window order.
        eventi.push_back(NuovoVolume(tick, c, valore, static_cast<int64_t>(j) - 2147483647));
        scritto = valore;
    }
}

}  // namespace

void ApplicaBilanciamentoRuoliMidi(TArrayEventi& eventi, uint16_t divisione, std::span<const TProfiloLoudness> curve,
                                   std::span<const double> guadagniStatici) {
    if (divisione == 0 || (divisione & 0x8000) != 0) return;
    OrdinaEventi(eventi);
    // Gaps of four leave room for inserted events: a first note with key 20 gets its volume at 19,
    // after the previous event's 16.
    for (size_t i = 0; i < eventi.size(); ++i) eventi[i].Ordine = static_cast<int32_t>(4 * i);
    const TArrayEventi copia = eventi;
    const TGuadagniCanali g{curve, guadagniStatici, MassimoGuadagno(curve, guadagniStatici)};
    const TTempi t = Tempi(copia, divisione);
    ScalaVolumi(eventi, copia, t, g);
    for (size_t c = 0; c < 16 && c < curve.size(); ++c) {
        if (t.ConNote[c] && !curve[c].empty()) SeguiCurva(eventi, copia, t, g, divisione, static_cast<uint8_t>(c));
    }
    OrdinaEventi(eventi);
}
