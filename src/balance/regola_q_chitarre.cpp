/*
 * Turns the windowed gains of a plucked guitar into one constant cut per phrase. Frasi finds the
 * phrases in the loudness profile, Misura takes the typical cut of a phrase from the incoming
 * curve and the level it leaves, and TagliPerFraseChitarra compares these levels. All measuring
 * has to end before the final fill, since the curve is both input and output.
 */
#include <algorithm>
#include <optional>

#include "balance/curve_ruoli.h"
#include "balance/regola_q_interno.h"

namespace {

constexpr int32_t kVuoteChePonte = 10;
constexpr int32_t kFraseLunga = 30;
constexpr double kTolleranza = 1.5;

struct TFraseChitarra {
    int32_t Inizio = 0;
    int32_t Fine = 0;
    double Taglio = 0.0;
    std::optional<double> Livello;
};

std::vector<TFraseChitarra> Frasi(const TProfiloLoudness& profilo, int32_t fineIntro) {
    std::vector<TFraseChitarra> frasi;
    const int32_t n = static_cast<int32_t>(profilo.size());
    int32_t w = 0;
    while (w < n) {
        if (!FinestraValidaQ(profilo[static_cast<size_t>(w)])) {
            ++w;
            continue;
        }
        TFraseChitarra f{w, w, 0.0, std::nullopt};
        int32_t vuote = 0;
        for (int32_t j = w + 1; j < n && vuote <= kVuoteChePonte; ++j) {
            if (FinestraValidaQ(profilo[static_cast<size_t>(j)])) {
                f.Fine = j;
                vuote = 0;
            } else {
                ++vuote;
            }
        }
        // A phrase across the intro end stops one window before it and the scan resumes at
        // fineIntro, so the two sides get separate cuts.
        if (f.Inizio < fineIntro && fineIntro <= f.Fine) f.Fine = fineIntro - 1;
        frasi.push_back(f);
        w = f.Fine + 1;
    }
    return frasi;
}

void Misura(const TProfiloLoudness& profilo, const TProfiloLoudness& curva, TFraseChitarra& f) {
    TProfiloLoudness tagli;
    TProfiloLoudness valide;
    for (int32_t w = f.Inizio; w <= f.Fine; ++w) {
        const double g = curva[static_cast<size_t>(w)];
        // Zero gains stay out of the median, so a phrase reduced in a few windows gets their
        // typical cut throughout.
        if (g < 0.0) tagli.push_back(g);
        if (FinestraValidaQ(profilo[static_cast<size_t>(w)])) valide.push_back(profilo[static_cast<size_t>(w)]);
    }
    f.Taglio = tagli.empty() ? 0.0 : MedianaInviluppo(tagli);
    if (valide.size() >= 5) f.Livello = MedianaInviluppo(valide) + f.Taglio;
}

}  // namespace

int32_t TagliPerFraseChitarra(const TProfiloLoudness& profilo, int32_t fineIntro, TProfiloLoudness& curva) {
    std::vector<TFraseChitarra> frasi = Frasi(profilo, fineIntro);
    TProfiloLoudness lunghe;
    for (TFraseChitarra& f : frasi) {
        Misura(profilo, curva, f);
        if (f.Livello && f.Fine - f.Inizio >= kFraseLunga) lunghe.push_back(*f.Livello);
    }
    int32_t abbassate = 0;
    if (lunghe.size() >= 2) {
        const double riferimento = MedianaInviluppo(lunghe);
        for (TFraseChitarra& f : frasi) {
            if (!f.Livello || *f.Livello <= riferimento + kTolleranza) continue;
            // With a reference of -20, a phrase left at -16 by a cut of -3 is 2.5 dB beyond the
            // tolerance and ends at -5.5.
            f.Taglio = std::max(-30.0, f.Taglio - (*f.Livello - riferimento - kTolleranza));
            ++abbassate;
        }
    }
    for (const TFraseChitarra& f : frasi) {
        std::fill(curva.begin() + f.Inizio, curva.begin() + f.Fine + 1, f.Taglio);
    }
    return abbassate;
}
