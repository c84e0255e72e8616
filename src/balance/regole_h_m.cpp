/*
 * Applies two independent reshapings to the stems' gain curves and adds their results to the
 * report. RegolaBuchiBrevi raises short dips to the level around them. RegolaRiferimentoVolume
 * goes the other way: where a channel has an active volume reference, it measures the stem near
 * the reference time and cuts the passages that stand above that level, with gradual transitions.
 */
#include <algorithm>
#include <cmath>

#include "balance/curve_ruoli.h"
#include "balance/regole_contesto.h"
#include "balance/regole_volume.h"
#include "platform/arrotonda.h"

namespace {

// Rule H's flat element: six windows, so dips of up to five are closed.
constexpr size_t kElemento = 6;

// A morphological closing: each window first takes the maximum of itself and the five after it,
// then the minimum of those maxima over itself and the five before. Every maximum in that range
// includes the window's own value, so the result never lowers a curve. A five-window dip at -4 dB
// between stretches at 0 dB comes back at 0, while a six-window dip stays.
void ChiudiBuchi(TProfiloLoudness& curva, int32_t& colmate, double& massimo) {
    const size_t n = curva.size();
    std::vector<double> dilatata(n, -1000.0);
    for (size_t w = 0; w < n; ++w) {
        for (size_t k = w; k < std::min(n, w + kElemento); ++k) {
            if (!std::isnan(curva[k])) dilatata[w] = std::max(dilatata[w], curva[k]);
        }
    }
    for (size_t w = 0; w < n; ++w) {
        if (std::isnan(curva[w])) continue;
        double erosa = 1000.0;
        for (size_t k = 0; k < kElemento && k <= w; ++k) erosa = std::min(erosa, dilatata[w - k]);
        if (erosa > curva[w] + 0.05) {
            ++colmate;
            massimo = std::max(massimo, erosa - curva[w]);
            curva[w] = erosa;
        }
    }
}

// The level the user's reference asks for: the median of the stem's audible windows within
// half a second of the reference time, with the reference gain; false below 3 windows.
bool LivelloRiferimento(const TProfiloLoudness& profilo, const TRiferimentoVolume& rif, double& livello) {
    // A reference at 12.34 s gives window 123, so at most the eleven windows 118 to 128 are
    // measured.
    const int64_t k = platform::Arrotonda(rif.Secondi * 10.0);
    const int64_t ultima = static_cast<int64_t>(profilo.size()) - 1;
    TProfiloLoudness valori;
    for (int64_t v = std::max<int64_t>(0, k - 5); v <= std::min(ultima, k + 5); ++v) {
        const double p = profilo[static_cast<size_t>(v)];
        if (std::isfinite(p) && p > -65.0) valori.push_back(p + rif.Guadagno);
    }
    if (valori.size() < 3) return false;
    livello = MedianaInviluppo(valori);
    return true;
}

void RiferimentoStem(TContestoRuoli& x, int32_t i, const TRiferimentoVolume& rif) {
    const int32_t canale = x.Canali[static_cast<size_t>(i)] + 1;
    const TProfiloLoudness& profilo = x.Profili[static_cast<size_t>(i)];
    double obiettivo = 0.0;
    if (!LivelloRiferimento(profilo, rif, obiettivo)) {
        x.Rapporto += " riferimento volume ch" + std::to_string(canale) + " non applicato: passaggio non misurabile;";
        return;
    }
    TProfiloLoudness& curva = x.Inviluppi[static_cast<size_t>(i)];
    if (curva.empty()) curva.assign(profilo.size(), 0.0);
    const size_t n = curva.size();
    std::vector<double> anticipo(n, 0.0);
    double a = 0.0;
    for (size_t w = n; w-- > 0;) {
        const double p = w < profilo.size() ? profilo[w] : std::nan("");
        // With a target of -20 dB, a profile of -15 and a curve at +2, the window needs -7 dB;
        // inaudible windows need nothing.
        const double eccesso = std::isfinite(p) && p > -65.0 ? std::min(0.0, obiettivo - p - curva[w]) : 0.0;
        // Going backwards makes the cut start early: -12 dB needed in one window puts at least -8
        // and -4 dB on the two before it.
        a = std::min(eccesso, a + 4.0);
        anticipo[w] = a;
    }
    int32_t finestre = 0;
    double massimo = 0.0;
    double r = 0.0;
    for (size_t w = 0; w < n; ++w) {
        // The release is slower, at most 0.5 dB per window, so a 7 dB cut takes 14 windows to
        // fade. r never exceeds anticipo, so this smoothing can only deepen a cut.
        r = std::min(anticipo[w], r + 0.5);
        const double nuovo = std::max(curva[w] + r, -36.0);
        const double cambio = nuovo - curva[w];
        curva[w] = nuovo;
        if (cambio < -0.05) {
            ++finestre;
            massimo = std::max(massimo, -cambio);
        }
    }
    x.Rapporto += " riferimento volume ch" + std::to_string(canale) + " a " + Decimali(rif.Secondi, 2) + "s: livello " +
                  Decimali(obiettivo, 1) + " dB, " + std::to_string(finestre) + " finestre, taglio aggiuntivo massimo " +
                  Decimali(massimo, 1) + " dB;";
}

}  // namespace

void RegolaBuchiBrevi(TInviluppiRuoli& inviluppi, std::string& rapporto) {
    int32_t colmate = 0;
    double massimo = 0.0;
    for (TProfiloLoudness& curva : inviluppi) {
        if (curva.size() > kElemento) ChiudiBuchi(curva, colmate, massimo);
    }
    rapporto += " buchi brevi sotto 600 ms colmati: " + std::to_string(colmate) + " finestre, rialzo massimo " +
                Decimali(massimo, 1) + " dB;";
}

void RegolaRiferimentoVolume(TContestoRuoli& x) {
    for (int32_t i = 0; i < NumeroStem(x) && static_cast<size_t>(i) < x.Profili.size(); ++i) {
        const int32_t c = x.Canali[static_cast<size_t>(i)];
        if (c < 0) continue;
        const TRiferimentoVolume& rif = StatoRegoleVolume.RiferimentiVolumeCanale[static_cast<size_t>(c)];
        if (rif.Attivo) RiferimentoStem(x, i, rif);
    }
}
