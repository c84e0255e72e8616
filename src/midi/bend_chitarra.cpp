// The guitar bend passes that judge whole wheel gestures in place: too wide, too small, or
// landing just off a semitone. They change values only, never the order of the track.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "midi/correttore_tipi.h"
#include "midi/tempo_bend.h"
#include "platform/arrotonda.h"

namespace {


// A run of bends of one sign beyond the near-centre band of +-100.
struct TGesto {
    std::vector<size_t> Indici;
    int Segno = 0;
    int32_t Picco = 0;
};

constexpr int32_t kBandaCentro = 100;

// Walks one channel and hands every gesture, when it ends, to giudica(gesto, range, tickFine,
// finitoDallaTraccia): tickFine is the tick of the bend that ended it (unused when the track
// ended it). The range is the one in force when the gesture ends.
template <class F>
void PercorriGesti(TArrayEventi& traccia, int canale, F&& giudica) {
    TRangeBend range;
    TGesto gesto;
    const auto chiudi = [&](int64_t tickFine, bool dallaTraccia) {
        if (!gesto.Indici.empty()) giudica(gesto, range.Semitoni, tickFine, dallaTraccia);
        gesto = TGesto{};
    };
    for (size_t i = 0; i < traccia.size(); ++i) {
        const TEventoMidi& e = traccia[i];
        if (!e.DelCanale(canale)) continue;
        AggiornaRangeBend(range, e);
        if (!EBend(e)) continue;
        const int32_t v = ValoreBend(e);
        if (std::abs(v) <= kBandaCentro) {
            chiudi(e.Tick, false);
            continue;
        }
        const int segno = v > 0 ? 1 : -1;
        if (!gesto.Indici.empty() && segno != gesto.Segno) chiudi(e.Tick, false);
        gesto.Segno = segno;
        gesto.Indici.push_back(i);
        gesto.Picco = std::max(gesto.Picco, std::abs(v));
    }
    chiudi(0, true);
}

// Direction changes of |value| along a sequence (equal values change nothing; the first
// movement only sets the direction).
struct TContaInversioni {
    int32_t Ultimo = -1;
    int Direzione = 0;
    int Inversioni = 0;
    void Aggiungi(int32_t valore) {
        if (Ultimo >= 0 && valore != Ultimo) {
            const int d = valore > Ultimo ? 1 : -1;
            if (Direzione != 0 && d != Direzione) ++Inversioni;
            Direzione = d;
        }
        Ultimo = valore;
    }
};

// Settles one gesture of AllineaBendSemitonoChitarra: snap a held bend to the nearest
// semitone (flattening dips inside it), or halve a small wobble.
void CorreggiGestoBend(TArrayEventi& traccia, const TGesto& g, int32_t range, int64_t tickFine, int64_t coda) {
    const auto modulo = [&](size_t k) { return std::abs(ValoreBend(traccia[g.Indici[k]])); };
    const size_t n = g.Indici.size();
    const int32_t picco = g.Picco;
    const double cents = static_cast<float>(range) * static_cast<float>(picco) * 100.0f / 8192.0f;
    const double vicino = static_cast<double>(platform::Arrotonda(cents / 100.0) * 100);

    const auto alPlateau = [&](size_t k) { return 10 * modulo(k) >= 9 * picco; };
    size_t primoPlateau = n, ultimoPlateau = 0;
    int64_t tenuta = 0;
    for (size_t k = 0; k < n; ++k) {
        if (!alPlateau(k)) continue;
        primoPlateau = std::min(primoPlateau, k);
        ultimoPlateau = k;
        const int64_t prossimo = k + 1 < n ? traccia[g.Indici[k + 1]].Tick : tickFine;
        tenuta += prossimo - traccia[g.Indici[k]].Tick;
    }
    int32_t minPlateau = picco;
    for (size_t k = primoPlateau; k <= ultimoPlateau && k < n; ++k) minPlateau = std::min(minPlateau, modulo(k));

    TContaInversioni tutte;
    for (size_t k = 0; k < n; ++k) tutte.Aggiungi(modulo(k));
    TContaInversioni dopo;
    int32_t minDopo = picco;
    for (size_t k = primoPlateau; k < n; ++k) {
        if (2 * modulo(k) < picco) continue;
        minDopo = std::min(minDopo, modulo(k));
        dopo.Aggiungi(modulo(k));
    }

    const bool oscilla = cents < 100 && tutte.Inversioni >= 2 && int64_t{minPlateau} * 100 < int64_t{picco} * 35;
    const bool aggancia = !oscilla && tenuta >= coda && cents >= 65 && vicino > 0 && std::abs(cents - vicino) <= 35;
    const double fattore = aggancia ? vicino / cents : (oscilla && cents > 40 ? 0.5 : 1.0);
    const bool appiattisci = aggancia && dopo.Inversioni >= 4 && (picco - minDopo) * 5 > picco;
    if (fattore == 1.0 && !appiattisci) return;
    for (size_t k = 0; k < n; ++k) {
        double o = static_cast<double>(modulo(k)) / picco;
        if (appiattisci) o = o < 0.5 ? o * 1.6 : 1 - (1 - o) * 0.4;
        const int64_t nuovo = g.Segno * platform::Arrotonda(picco * o * fattore) + kCentroBend;
        ScriviValoreBend(traccia[g.Indici[k]], static_cast<int32_t>(std::clamp<int64_t>(nuovo, 0, 16383)));
    }
}

}  // namespace

void RimuoviBendEccessiviChitarra(TArrayEventi& traccia, const TCanaliPasso& canali) {
    for (int c = 0; c < 16; ++c) {
        if (!canali[c]) continue;
        PercorriGesti(traccia, c, [&](const TGesto& g, int32_t range, int64_t, bool) {
            // Beyond 350 cents: 350 / 100 x 8192 = 28672, times the 100 of the left side.
            if (int64_t{range} * g.Picco * 100 <= 2867200) return;
            for (size_t i : g.Indici) CentraBend(traccia[i]);
        });
    }
}

void RimuoviMicroBendChitarra(TArrayEventi& traccia, const TCanaliPasso& canali) {
    for (int c = 0; c < 16; ++c) {
        if (!canali[c]) continue;
        TRangeBend range;
        std::vector<size_t> corsa;
        int32_t picco = 0;
        const auto chiudi = [&] {
            // A quarter of a semitone: 8192 / 4 on the default range of 2.
            if (!corsa.empty() && 2048 / range.Semitoni >= picco)
                for (size_t i : corsa) CentraBend(traccia[i]);
            corsa.clear();
            picco = 0;
        };
        for (size_t i = 0; i < traccia.size(); ++i) {
            const TEventoMidi& e = traccia[i];
            if (!e.DelCanale(c)) continue;
            AggiornaRangeBend(range, e);
            if (!EBend(e)) continue;
            const int32_t v = ValoreBend(e);
            if (v == 0) {
                chiudi();
                continue;
            }
            corsa.push_back(i);
            picco = std::max(picco, std::abs(v));
        }
        chiudi();
    }
}

void AllineaBendSemitonoChitarra(TArrayEventi& traccia, const TCanaliPasso& canali, int64_t coda) {
    for (int c = 0; c < 16; ++c) {
        if (!canali[c]) continue;
        PercorriGesti(traccia, c, [&](const TGesto& g, int32_t range, int64_t tickFine, bool dallaTraccia) {
            if (dallaTraccia) tickFine = traccia[g.Indici.back()].Tick + coda;
            CorreggiGestoBend(traccia, g, range, tickFine, coda);
        });
    }
}
