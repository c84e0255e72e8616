// The true peak of a five-minute stereo mix at 48 kHz, as the final mix's measuring pass takes
// it, in pieces of its default size fed in runs of 8192 frames: a song whose sections come and
// go in loudness, and a steady crescendo, whose every piece is louder than all before it. The
// processor time of all its threads is reported beside the time taken.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/picco_vero.h"

namespace {

constexpr int64_t kFrequenza = 48000;
constexpr int64_t kFrame = 300 * kFrequenza;
constexpr size_t kCorsa = 8192;

// Three tones and a little noise; `volume` gives the level at each second.
template <typename V>
std::vector<float> Mix(V volume) {
    std::vector<float> campioni(static_cast<size_t>(2 * kFrame));
    uint32_t x = 99u;
    for (int64_t i = 0; i < kFrame; ++i) {
        const double t = static_cast<double>(i) / kFrequenza;
        x = x * 1664525u + 1013904223u;
        const double rumore = (static_cast<double>(x >> 8) / 8388608.0 - 1.0) * 0.02;
        const double v = (std::sin(2 * M_PI * 110 * t) + 0.5 * std::sin(2 * M_PI * 1234.5 * t) +
                          0.3 * std::sin(2 * M_PI * 7003 * t)) * volume(t) + rumore;
        campioni[static_cast<size_t>(2 * i)] = static_cast<float>(v);
        campioni[static_cast<size_t>(2 * i + 1)] = static_cast<float>(0.9 * v - rumore);
    }
    return campioni;
}

double SecondiProcessore() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
           static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

void Misura(benchmark::State& stato, const std::vector<float>& campioni) {
    const double processore = SecondiProcessore();
    for (auto _ : stato) {
        TPiccoVero picco(2, static_cast<int32_t>(kFrequenza));
        for (size_t inizio = 0; inizio < campioni.size() / 2; inizio += kCorsa)
            picco.Aggiungi(campioni.data() + 2 * inizio, std::min(kCorsa, campioni.size() / 2 - inizio));
        double p = 0.0;
        picco.Fine(p);
        benchmark::DoNotOptimize(p);
    }
    stato.counters["processore_s"] = benchmark::Counter(SecondiProcessore() - processore, benchmark::Counter::kAvgIterations);
}

void BM_PiccoVeroCanzone(benchmark::State& stato) {
    // Sections of 20 s at levels that come back, a little sway within each.
    static const std::vector<float> canzone = Mix([](double t) {
        static constexpr double kLivelli[] = {0.15, 0.3, 0.45, 0.3, 0.5, 0.2, 0.45, 0.3, 0.5, 0.25, 0.4, 0.5, 0.35, 0.45, 0.2};
        return kLivelli[static_cast<size_t>(t / 20) % std::size(kLivelli)] * (0.9 + 0.1 * std::sin(t));
    });
    Misura(stato, canzone);
}

void BM_PiccoVeroCrescendo(benchmark::State& stato) {
    static const std::vector<float> crescendo = Mix([](double t) { return 0.05 + 0.5 * t / 300; });
    Misura(stato, crescendo);
}

BENCHMARK(BM_PiccoVeroCanzone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PiccoVeroCrescendo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
