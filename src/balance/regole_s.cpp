/*
 * Raises accompaniment stems that lie too far below the median of the other accompaniment sounding
 * at the same time. For each window MinimoStem works out the raise needed and the room available,
 * then shapes the need into a gradual rise that respects the room and a ceiling on the curve.
 * Medians and raises are both computed from TCurveIniziali, while the results go to x.Inviluppi.
 */
#include <algorithm>
#include <cmath>

#include "balance/curve_ruoli.h"
#include "balance/regole_contesto.h"
#include "midi/evento_midi.h"

namespace {

constexpr double kSogliaSostenuta = -60.0;
constexpr double kRampa = 0.3;

// A copy of the curves as they stood before the rule; anything outside a curve reads as 0 dB.
struct TCurveIniziali {
    TInviluppiRuoli Curve;

    double operator()(int32_t j, int32_t w) const {
        if (j < 0 || static_cast<size_t>(j) >= Curve.size()) return 0.0;
        const TProfiloLoudness& curva = Curve[static_cast<size_t>(j)];
        return w >= 0 && static_cast<size_t>(w) < curva.size() ? curva[static_cast<size_t>(w)] : 0.0;
    }
};

// The stem's profile value at w when it is measured and sounds above -60 dB.
bool ValoreSostenuto(const TContestoRuoli& x, int32_t i, int32_t w, double& valore) {
    if (i < 0 || static_cast<size_t>(i) >= x.Profili.size() || static_cast<size_t>(i) >= x.Misurati.size() ||
        !x.Misurati[static_cast<size_t>(i)]) {
        return false;
    }
    const TProfiloLoudness& profilo = x.Profili[static_cast<size_t>(i)];
    if (w < 0 || static_cast<size_t>(w) >= profilo.size()) return false;
    valore = profilo[static_cast<size_t>(w)];
    return std::isfinite(valore) && valore > kSogliaSostenuta;
}

bool FinestraSostenuta(const TContestoRuoli& x, int32_t i, int32_t w) {
    const int32_t c = x.Canali[static_cast<size_t>(i)];
    const TRuoloLocale* r = SecondoCanale(x, c, w);
    double valore = 0.0;
    return c != kCanaleBatteria && r != nullptr && r->Attivo && (r->Ruolo == rmIncerto || AccompagnamentoCerto(*r)) &&
           ValoreSostenuto(x, i, w, valore);
}

// The median of the other accompaniment sounding at w with its starting curve; false with
// fewer than two parts.
bool MedianaAltroAccompagnamento(const TContestoRuoli& x, const TCurveIniziali& g0, int32_t i, int32_t w, double& m) {
    TProfiloLoudness valori;
    for (int32_t j = 0; j < NumeroStem(x); ++j) {
        const int32_t c = x.Canali[static_cast<size_t>(j)];
        const TRuoloLocale* r = SecondoCanale(x, c, w);
        double p = 0.0;
        if (j == i || c == kCanaleBatteria || r == nullptr || !r->Attivo || r->Ruolo == rmProtagonista || r->Ruolo == rmBase ||
            !ValoreSostenuto(x, j, w, p)) {
            continue;
        }
        valori.push_back(p + g0(j, w));
    }
    if (valori.size() < 2) return false;
    m = MedianaInviluppo(valori);
    return true;
}

void MinimoStem(TContestoRuoli& x, const TCurveIniziali& g0, int32_t i) {
    TProfiloLoudness& curva = x.Inviluppi[static_cast<size_t>(i)];
    const int32_t n = static_cast<int32_t>(curva.size());
    int32_t programma = 0;
    const bool pad = ProgrammaStem(x, i, programma) && EArchiPad(programma);
    std::vector<bool> sostenuta(static_cast<size_t>(n));
    std::vector<double> bisogno(static_cast<size_t>(n), 0.0);
    std::vector<double> spazio(static_cast<size_t>(n), 0.0);
    for (int32_t w = 0; w < n; ++w) {
        const size_t k = static_cast<size_t>(w);
        sostenuta[k] = FinestraSostenuta(x, i, w);
        double m = 0.0;
        // Without a median both values stay 0, so the window gets no raise.
        if (!sostenuta[k] || !MedianaAltroAccompagnamento(x, g0, i, w, m)) continue;
        const bool incerto = SecondoStem(x, i, w)->Ruolo == rmIncerto;
        const double rapporto = pad || incerto ? 1.0 : 1.2;
        // Ten times log2 makes a doubling 10 dB: 1.2 gives about +2.6, 0.9 about -1.5 and 0.6
        // about -7.4. For confident accompaniment that is not a pad, with the median at -20, the
        // profile at -26 and a starting curve of 0, the need is about 4.5 dB and the room about
        // 8.6.
        const double basso = 10.0 * std::log2(pad ? 0.6 : 0.9);
        const double p = x.Profili[static_cast<size_t>(i)][k];
        spazio[k] = std::max(0.0, 10.0 * std::log2(rapporto) + m - p - g0(i, w));
        bisogno[k] = std::max(0.0, m + basso - p - g0(i, w));
    }
    std::vector<double> anticipo(static_cast<size_t>(n), 0.0);
    double a = 0.0;
    for (int32_t w = n - 1; w >= 0; --w) {
        const size_t k = static_cast<size_t>(w);
        // A need of 1.2 dB here asks for at least 0.9, 0.6 and 0.3 in the sustained windows before
        // it, so the rise is ready in time; a window that is not sustained stops it.
        a = sostenuta[k] ? std::max(bisogno[k], a - kRampa) : 0.0;
        anticipo[k] = a;
    }
    std::vector<double> finale(static_cast<size_t>(n), 0.0);
    double r = 0.0;
    for (int32_t w = 0; w < n; ++w) {
        const size_t k = static_cast<size_t>(w);
        if (!sostenuta[k]) {
            r = 0.0;
            continue;
        }
        // r moves by at most 0.3 dB in either direction and restarts from 0 after each break, so a
        // need right after a break is met only gradually.
        r += std::max(-kRampa, std::min(kRampa, anticipo[k] - r));
        const double tetto = !pad && SecondoStem(x, i, w)->Ruolo == rmIncerto ? 3.0 : 6.0;
        // The ceiling applies to the resulting curve, not to the raise: a start at +2 with a 3 dB
        // ceiling leaves 1 dB.
        finale[k] = std::min(spazio[k], std::min(r, std::max(0.0, tetto - g0(i, w))));
    }
    // The room and the ceiling can jump between windows, so two passes limit the slope again. They
    // only lower values, which keeps both limits intact: 1.5, 1.5, 0 becomes 0.6, 0.3, 0.
    for (int32_t w = n - 2; w >= 0; --w) {
        finale[static_cast<size_t>(w)] = std::min(finale[static_cast<size_t>(w)], finale[static_cast<size_t>(w) + 1] + kRampa);
    }
    for (int32_t w = 1; w < n; ++w) {
        finale[static_cast<size_t>(w)] = std::min(finale[static_cast<size_t>(w)], finale[static_cast<size_t>(w) - 1] + kRampa);
    }
    int32_t alzate = 0;
    int32_t sotto = 0;
    double massimo = 0.0;
    for (int32_t w = 0; w < n; ++w) {
        const size_t k = static_cast<size_t>(w);
        // finale is never negative, so the rule can only raise a curve.
        curva[k] = g0(i, w) + finale[k];
        if (finale[k] > 0.05) {
            ++alzate;
            massimo = std::max(massimo, finale[k]);
        }
        if (sostenuta[k] && bisogno[k] > finale[k] + 0.5) ++sotto;
    }
    if (alzate == 0 && sotto == 0) return;
    x.Rapporto += " minimo accompagnamento ch" + std::to_string(x.Canali[static_cast<size_t>(i)] + 1) + ": " +
                  std::to_string(alzate) + " finestre sostenute, rialzo massimo " + Decimali(massimo, 1) + " dB, " +
                  std::to_string(sotto) + " finestre sotto obiettivo per raccordo/limite;";
}

}  // namespace

void RegolaMinimoAccompagnamento(TContestoRuoli& x) {
    // The copy is taken before the first stem, so raises already written do not shift the medians
    // of later stems.
    const TCurveIniziali g0{x.Inviluppi};
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        if (static_cast<size_t>(i) < x.Profili.size() && !x.Inviluppi[static_cast<size_t>(i)].empty()) MinimoStem(x, g0, i);
    }
}
