// The CC11 limiter of the expression corrector: on winds and synth leads the expression may
// only fall gradually, and a short dip that recovers at once is dropped.
#include <algorithm>
#include <array>
#include <deque>

#include "midi/correttore_tipi.h"
#include "platform/cede_ui.h"

namespace {

// A track starts with the last CC11 far in the past, so that the first value of a channel in
// each track stands as written instead of being treated as a fall from 127.
constexpr int64_t kUltimoTickIniziale = -100000;


// The highest CC11 value of one channel among its events after a given one and within a
// time span; the queries move forward through the track, so each event enters and leaves
// the window once.
class TFinestraCC11 {
public:
    void Aggiungi(size_t indice) { indici_.push_back(indice); }

    int32_t MassimoDopo(const TArrayEventi& traccia, size_t posizione, int64_t tickLimite) {
        while (prossimo_ < indici_.size() && traccia[indici_[prossimo_]].Tick <= tickLimite) {
            const int32_t v = traccia[indici_[prossimo_]].Dato2;
            while (!massimi_.empty() && massimi_.back().Valore <= v) massimi_.pop_back();
            massimi_.push_back({prossimo_++, v});
        }
        while (!massimi_.empty() && massimi_.front().Posizione <= posizione) massimi_.pop_front();
        return massimi_.empty() ? -1 : massimi_.front().Valore;
    }

private:
    std::vector<size_t> indici_;  // the channel's CC11 events in track order
    size_t prossimo_ = 0;
    struct TVoce {
        size_t Posizione;  // in indici_
        int32_t Valore;    // as written, before the limiter reached it
    };
    std::deque<TVoce> massimi_;  // values decreasing
};

struct TStatoCC11 {
    int32_t Ultimo = 127;
    int64_t UltimoTick = kUltimoTickIniziale;
    size_t Posizione = 0;  // of the current event among the channel's CC11 events
};

bool Limitato(const TCorsaCorrettore& corsa, const TEventoMidi& e) {
    return e.EControllo(11) && corsa.NonBatteria[e.Canale] && corsa.Profili[e.Canale].LimitaCaduteCC11;
}

}  // namespace

// The track is sorted (the note-length step sorts it), so the events within T(60) after one
// are the ones that follow it up to that tick.
void LimitaCaduteCC11Traccia(TCorsaCorrettore& corsa, TArrayEventi& traccia) {
    corsa.Marche.resize(traccia.size(), false);
    std::array<TFinestraCC11, 16> finestre;
    for (size_t i = 0; i < traccia.size(); ++i)
        if (Limitato(corsa, traccia[i])) finestre[traccia[i].Canale].Aggiungi(i);
    std::array<TStatoCC11, 16> stato;
    const int64_t t60 = TickDaUnita(60, corsa.Divisione), t120 = TickDaUnita(120, corsa.Divisione);
    for (size_t i = 0; i < traccia.size(); ++i) {
        CedeUI();
        TEventoMidi& e = traccia[i];
        if (!Limitato(corsa, e)) continue;
        TStatoCC11& s = stato[e.Canale];
        const size_t posizione = s.Posizione++;
        int32_t v = e.Dato2;
        if (v == 0) {
            s.Ultimo = 0;
            s.UltimoTick = e.Tick;
            continue;
        }
        if (v < s.Ultimo - 40 &&
            finestre[e.Canale].MassimoDopo(traccia, posizione, e.Tick + t60) >= s.Ultimo - 10) {
            corsa.Marche[i] = true;
            continue;
        }
        if (v < s.Ultimo) {
            const int64_t caduta = std::max<int64_t>(1, (e.Tick - s.UltimoTick) * 25 / t120);
            if (s.Ultimo - v > caduta) v = static_cast<int32_t>(s.Ultimo - caduta);
        }
        s.Ultimo = v;
        s.UltimoTick = e.Tick;
        e.Dato2 = static_cast<uint8_t>(std::clamp(v, 1, 127));
    }
}
