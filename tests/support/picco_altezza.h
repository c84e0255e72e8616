#pragma once
// The pitch of a rendered note, read off the peak of a long Hann-windowed DFT evaluated
// on a fine grid around the expected frequency: the yardstick the tuning tests hold the
// estimator's corrections to.

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "audio/wav.h"

// Magnitude of the windowed signal's DFT at f Hz.
inline double AmpiezzaDft(const std::vector<double>& x, double frequenza, double f) {
    const double passo = 2.0 * std::numbers::pi * f / frequenza;
    std::complex<double> somma = 0.0;
    const std::complex<double> rotazione = std::polar(1.0, -passo);
    std::complex<double> fase = 1.0;
    const double n = static_cast<double>(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const double finestra = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n);
        somma += x[i] * finestra * fase;
        fase *= rotazione;
        if ((i & 1023) == 1023) fase /= std::abs(fase);
    }
    return std::abs(somma);
}

// Cents of the strongest partial within 60 cents of atteso Hz, from 0.3 s to at most 2.3 s of
// the WAV (channels summed); NaN when the WAV holds less than 1 s there.
inline double CentDaPicco(const std::string& wav, double atteso) {
    TWav lettore(wav);
    const double frequenza = lettore.Frequenza();
    std::vector<double> mono;
    TPunteSerie blocco;
    while (lettore.Leggi(65536, blocco) > 0) {
        for (size_t i = 0; i + lettore.Canali() <= blocco.size(); i += lettore.Canali()) {
            double s = 0;
            for (size_t c = 0; c < lettore.Canali(); ++c) s += blocco[i + c];
            mono.push_back(s);
        }
    }
    const auto inizio = static_cast<size_t>(0.3 * frequenza);
    const size_t fine = std::min(mono.size(), static_cast<size_t>(2.3 * frequenza));
    if (fine < inizio + static_cast<size_t>(frequenza)) return std::nan("");
    const std::vector<double> x(mono.begin() + static_cast<std::ptrdiff_t>(inizio),
                                mono.begin() + static_cast<std::ptrdiff_t>(fine));
    const auto hz = [atteso](double cent) { return atteso * std::pow(2.0, cent / 1200.0); };
    double migliore = -60;
    double massimo = -1;
    for (double c = -60; c <= 60; c += 1.0) {
        const double a = AmpiezzaDft(x, frequenza, hz(c));
        if (a > massimo) {
            massimo = a;
            migliore = c;
        }
    }
    // Golden-section search inside the best cent.
    double lo = migliore - 1, hi = migliore + 1;
    const double r = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 30; ++i) {
        const double a = hi - r * (hi - lo), b = lo + r * (hi - lo);
        if (AmpiezzaDft(x, frequenza, hz(a)) > AmpiezzaDft(x, frequenza, hz(b))) hi = b;
        else lo = a;
    }
    return (lo + hi) / 2;
}
