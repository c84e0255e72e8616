#pragma once
// The pitch estimator's difference function summed directly, 1.6 million multiply-adds per
// window: the reference the FFT form is held to, in the tests and the benchmark.

#include <cstdint>

#include "soundfonts/stima_frequenza.h"

inline bool StimaFrequenzaDiretta(const TCampioniTune& x, int32_t frequenza, int32_t i0, double& f0) {
    f0 = 0.0;
    if (frequenza != kFrequenzaTune || i0 < 0 ||
        static_cast<int64_t>(i0) + kCampioniFinestraTune + kRitardoMassimoTune > static_cast<int64_t>(x.size()))
        return false;
    double quadrati = 0.0;
    for (int32_t i = 0; i < kCampioniFinestraTune; ++i) quadrati += x[i0 + i] * x[i0 + i];
    if (quadrati * (1.0 / kCampioniFinestraTune) < 1e-8) return false;
    TDifferenzeTune d{};
    for (int32_t t = 1; t <= kRitardoMassimoTune; ++t) {
        double somma = 0.0;
        for (int32_t i = 0; i < kCampioniFinestraTune; ++i) {
            const double diff = x[i0 + i] - x[i0 + i + t];
            somma += diff * diff;
        }
        d[static_cast<size_t>(t)] = somma;
    }
    return FrequenzaDaDifferenze(d, frequenza, f0);
}
