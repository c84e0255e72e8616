#include "soundfonts/stima_frequenza.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

#include "audio/trasformata_fft.h"
#include "platform/arrotonda.h"

namespace {

constexpr int32_t kRitardoRicerca = 8;
constexpr double kSoglia = 0.1;

// n(t) = t x d(t) / (d(1) + ... + d(t)); n(0) = 1.
TDifferenzeTune Normalizzate(const TDifferenzeTune& d) {
    TDifferenzeTune n{};
    n[0] = 1.0;
    double somma = 0.0;
    for (int32_t t = 1; t <= kRitardoMassimoTune; ++t) {
        somma += d[static_cast<size_t>(t)];
        n[static_cast<size_t>(t)] = somma > 1e-20 ? t * d[static_cast<size_t>(t)] / somma : 1.0;
    }
    return n;
}

double Scostamento(const TDifferenzeTune& n, int32_t t) {
    const double prima = n[static_cast<size_t>(t - 1)];
    const double qui = n[static_cast<size_t>(t)];
    const double dopo = n[static_cast<size_t>(t + 1)];
    const double den = prima - 2.0 * qui + dopo;
    return std::fabs(den) > 1e-20 ? 0.5 * (prima - dopo) / den : 0.0;
}

bool Silenzio(const double* x) {
    double quadrati = 0.0;
    for (int32_t i = 0; i < kCampioniFinestraTune; ++i) quadrati += x[i] * x[i];
    return quadrati * (1.0 / kCampioniFinestraTune) < 1e-8;
}

}  // namespace

bool FrequenzaDaDifferenze(const TDifferenzeTune& d, int32_t frequenza, double& f0) {
    const TDifferenzeTune n = Normalizzate(d);
    int32_t t = kRitardoRicerca;
    while (t < kRitardoMassimoTune - 1 && n[static_cast<size_t>(t)] >= kSoglia) ++t;
    if (t >= kRitardoMassimoTune - 1) return false;
    while (t < kRitardoMassimoTune - 1 && n[static_cast<size_t>(t + 1)] < n[static_cast<size_t>(t)]) ++t;
    double scostamento = Scostamento(n, t);
    int32_t multiplo = std::min(4, (kRitardoMassimoTune - 4) / (t + 1));
    if (multiplo > 1) {
        const auto centro = static_cast<int32_t>(platform::Arrotonda(multiplo * (t + scostamento)));
        // The search starts from the centre itself, so a lag before it wins only when lower.
        int32_t migliore = centro;
        double minimo = centro >= 0 && centro <= kRitardoMassimoTune ? n[static_cast<size_t>(centro)] : HUGE_VAL;
        for (int32_t j = std::max(2, centro - multiplo); j <= std::min(kRitardoMassimoTune - 2, centro + multiplo); ++j) {
            if (n[static_cast<size_t>(j)] < minimo) {
                minimo = n[static_cast<size_t>(j)];
                migliore = j;
            }
        }
        if (migliore < 1 || migliore > kRitardoMassimoTune - 1) return false;
        t = migliore;
        scostamento = Scostamento(n, t);
    } else {
        multiplo = 1;
    }
    f0 = static_cast<double>(frequenza) * multiplo / (t + scostamento);
    return f0 >= 40.0 && f0 <= 2000.0;
}

bool StimaFrequenza(const TCampioniTune& campioni, int32_t frequenza, int32_t inizio, double& f0) {
    f0 = 0.0;
    constexpr int32_t kSegmento = kCampioniFinestraTune + kRitardoMassimoTune;
    if (frequenza != kFrequenzaTune || inizio < 0 ||
        static_cast<int64_t>(inizio) + kSegmento > static_cast<int64_t>(campioni.size()))
        return false;
    const double* x = campioni.data() + inizio;
    if (Silenzio(x)) return false;
    // d(t) = E0 + Et - 2 r(t): E0 and Et from prefix sums of squares, r by one correlation.
    std::array<double, kSegmento + 1> quadrati{};
    for (int32_t i = 0; i < kSegmento; ++i)
        quadrati[static_cast<size_t>(i + 1)] = quadrati[static_cast<size_t>(i)] + x[i] * x[i];
    std::array<double, kRitardoMassimoTune + 1> r{};
    CorrelazioneFinestra(std::span<const double>(x, kSegmento), kCampioniFinestraTune, r);
    const double e0 = quadrati[kCampioniFinestraTune];
    TDifferenzeTune d{};
    for (int32_t t = 1; t <= kRitardoMassimoTune; ++t) {
        const double et = quadrati[static_cast<size_t>(t + kCampioniFinestraTune)] - quadrati[static_cast<size_t>(t)];
        d[static_cast<size_t>(t)] = std::max(0.0, e0 + et - 2.0 * r[static_cast<size_t>(t)]);
    }
    return FrequenzaDaDifferenze(d, frequenza, f0);
}

bool CentroStabile(const TScartiTune& scarti, double& centro) {
    centro = 0.0;
    const size_t n = scarti.size();
    if (n < 9) return false;
    for (const double s : scarti)
        if (!std::isfinite(s) || std::fabs(s) > 100.0) return false;
    const size_t h = n / 2;
    const double primi = std::accumulate(scarti.begin(), scarti.begin() + static_cast<std::ptrdiff_t>(h), 0.0) / h;
    const double altri =
        std::accumulate(scarti.begin() + static_cast<std::ptrdiff_t>(h), scarti.end(), 0.0) / static_cast<double>(n - h);
    if (std::fabs(primi - altri) > 3.0) return false;
    TScartiTune ordinati = scarti;
    std::sort(ordinati.begin(), ordinati.end());
    if (ordinati.back() - ordinati.front() > 40.0) return false;
    const double media = std::accumulate(ordinati.begin(), ordinati.end(), 0.0) / static_cast<double>(n);
    centro = ordinati[n / 2];
    if (std::fabs(centro - media) > 3.0) return false;
    centro = std::accumulate(ordinati.begin() + 1, ordinati.end() - 1, 0.0) / static_cast<double>(n - 2);
    return true;
}

bool CorrezioneStabileMin(const TScartiTune& scarti, int32_t& correzione, int32_t minimo) {
    correzione = 0;
    const size_t n = scarti.size();
    if (static_cast<int64_t>(n) < minimo || n == 0) return false;
    for (const double s : scarti)
        if (!std::isfinite(s)) return false;
    TScartiTune ordinati = scarti;
    std::sort(ordinati.begin(), ordinati.end());
    if (ordinati.back() - ordinati.front() > 3.0) return false;
    const double mediana = (ordinati[(n - 1) / 2] + ordinati[n / 2]) / 2.0;
    if (std::fabs(mediana) < 5.0 || std::fabs(mediana) > 35.0) return false;
    correzione = -static_cast<int32_t>(platform::Arrotonda(mediana));
    return true;
}
