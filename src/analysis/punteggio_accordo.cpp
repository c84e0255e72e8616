/*
 * Finds the chord that best explains a pitch-class profile by scoring six templates on each of the
 * twelve roots. The loudest bass pitch class adds a small bonus when it fits, and the winner is
 * returned as score, root and template index, which ModoModello turns into a mode.
 */
#include "analysis/accordi.h"

#include <vector>

namespace {

struct TModello {
    std::vector<int> Intervalli;
    TModoAccordo Modo;
};

// The order is part of the contract: results carry the index, and on equal scores the earlier
// template wins.
const std::array<TModello, 6>& Modelli() {
    static const std::array<TModello, 6> modelli = {{
        {{0, 4, 7}, amMaggiore},
        {{0, 3, 7}, amMinore},
        {{0, 4, 7, 10}, amDominante7},
        {{0, 4, 7, 11}, amMaggiore7},
        {{0, 3, 7, 10}, amMinore7},
        {{0, 3, 6}, amDiminuito},
    }};
    return modelli;
}

// Root and third weigh more than the fifth and the sevenths.
double PesoIntervallo(int m) { return m == 0 || m == 3 || m == 4 ? 1.0 : 0.6; }

double Punteggio(const std::array<double, 12>& p, double somma, int basso, int k, const TModello& modello) {
    double pesi = 0.0, energia = 0.0, presenti = 0.0;
    bool bassoNelModello = false;
    // Distance of the bass above root k, -1 without a bass: bass 0 under root 9 gives 3.
    const int daBasso = basso < 0 ? -1 : (basso - k + 12) % 12;
    for (int m : modello.Intervalli) {
        pesi += PesoIntervallo(m);
        const double valore = p[static_cast<size_t>((k + m) % 12)];
        energia += valore;
        if (valore >= 0.05 * somma) presenti += PesoIntervallo(m);
        bassoNelModello = bassoNelModello || m == daBasso;
    }
    // Three equal notes of a major triad score 1.0 as a triad but 2.6 / 3.2 = 0.8125 as a dominant
    // seventh.
    double punteggio = (presenti / pesi) * (energia / somma);
    if (daBasso == 0) {
        punteggio += 0.1;  // the bass plays the root
    } else if (bassoNelModello && (daBasso == 3 || daBasso == 4 || daBasso == 6 || daBasso == 7)) {
        punteggio += 0.03;  // the bass plays the third or the fifth
    }
    return punteggio;
}

}  // namespace

TModoAccordo ModoModello(int32_t modello) { return Modelli()[static_cast<size_t>(modello)].Modo; }

TPunteggioAccordo PunteggioAccordo(const std::array<double, 12>& profilo, const std::array<double, 12>& bassi) {
    double somma = 0.0;
    for (double v : profilo) somma += v;
    TPunteggioAccordo migliore;
    // An empty profile returns the default result and never reaches the division by somma.
    if (somma <= 0.0) return migliore;
    int basso = -1;
    for (int i = 0; i < 12; ++i) {
        if (bassi[static_cast<size_t>(i)] > 0 && (basso < 0 || bassi[static_cast<size_t>(i)] > bassi[static_cast<size_t>(basso)])) basso = i;
    }
    for (int k = 0; k < 12; ++k) {
        for (int32_t t = 0; t < 6; ++t) {
            const double s = Punteggio(profilo, somma, basso, k, Modelli()[static_cast<size_t>(t)]);
            if (s > migliore.Punteggio + 1e-9) migliore = {s, static_cast<uint8_t>(k), t};
        }
    }
    return migliore;
}
