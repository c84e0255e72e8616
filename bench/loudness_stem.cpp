// Loudness of 16 float stereo stems of 4 minutes (44.1 kHz): the balancing's parallel
// measurement from cold (every stem measured in this process, as many at once as the machine
// has processors), the same call again with every stem unchanged (the run's cache), and side
// by side one stem after the other: the in-process meter and the plain way a user would
// script it, one ffmpeg ebur128 run each. The stems (about 1.35 GB) are written once into
// the private temporary folder.
#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/percorsi_programmi.h"
#include "platform/core_cpu.h"
#include "audio/esegui_ffmpeg.h"
#include "audio/misura_ebur128.h"
#include "audio/wav_scrittura.h"
#include "balance/cache_loudness.h"
#include "balance/misura_loudness_stem.h"
#include "platform/cartella_temp.h"

namespace {

constexpr int kStem = 16;
constexpr int kSecondi = 240;
constexpr int kFrequenza = 44100;

// A tone with a slow swell and a little noise, different for every stem.
void ScriviStem(const std::string& percorso, int indice) {
    const int64_t frame = static_cast<int64_t>(kSecondi) * kFrequenza;
    TScrittoreWavFloat w(percorso, 2, kFrequenza, frame);
    const double hz = 55.0 * std::pow(2.0, indice / 4.0);
    std::vector<float> blocco(2 * kFrequenza);
    uint32_t x = 777u + static_cast<uint32_t>(indice);
    for (int64_t inizio = 0; inizio < frame; inizio += kFrequenza) {
        for (int64_t j = 0; j < kFrequenza; ++j) {
            const double t = static_cast<double>(inizio + j) / kFrequenza;
            x = x * 1664525u + 1013904223u;
            const double rumore = (static_cast<double>(x >> 8) / 8388608.0 - 1.0) * 0.01;
            const double v = 0.1 * std::sin(2 * M_PI * hz * t) * (0.6 + 0.4 * std::sin(2 * M_PI * 0.05 * t + indice));
            blocco[static_cast<size_t>(2 * j)] = static_cast<float>(v + rumore);
            blocco[static_cast<size_t>(2 * j + 1)] = static_cast<float>(0.8 * v - rumore);
        }
        w.Scrivi(blocco);
    }
    w.Chiudi();
}

const std::vector<std::string>& Stem() {
    static const std::vector<std::string> stem = [] {
        PathFFmpeg = "/usr/bin/ffmpeg";
        std::vector<std::string> percorsi;
        for (int i = 0; i < kStem; ++i) {
            percorsi.push_back(platform::CartellaTemporanea() + "bench_loudness_ch" + std::to_string(i + 1) + ".wav");
            ScriviStem(percorsi.back(), i);
        }
        return percorsi;
    }();
    return stem;
}

void Controlla(benchmark::State& state, const std::vector<double>& lufs, const TProfiliLoudness& profili) {
    for (size_t i = 0; i < lufs.size(); ++i) {
        if (lufs[i] <= -70.0 || profili[i].size() < 2399) state.SkipWithError("misura mancante");
    }
}

void BM_LoudnessStemFredda(benchmark::State& state) {
    const std::vector<std::string>& stem = Stem();
    std::vector<double> lufs;
    TProfiliLoudness profili;
    for (auto _ : state) {
        state.PauseTiming();
        AzzeraCacheLoudness();
        state.ResumeTiming();
        MisuraLoudnessParallela(stem, lufs, profili);
    }
    Controlla(state, lufs, profili);
    state.SetLabel(std::to_string(NumeroCoreFisici()) + " at once");
}

void BM_LoudnessStemDallaCache(benchmark::State& state) {
    const std::vector<std::string>& stem = Stem();
    std::vector<double> lufs;
    TProfiliLoudness profili;
    AzzeraCacheLoudness();
    MisuraLoudnessParallela(stem, lufs, profili);
    for (auto _ : state) {
        MisuraLoudnessParallela(stem, lufs, profili);
        benchmark::DoNotOptimize(profili.data());
    }
    Controlla(state, lufs, profili);
}

void BM_LoudnessStemSeriale(benchmark::State& state) {
    const std::vector<std::string>& stem = Stem();
    for (auto _ : state) {
        for (const std::string& s : stem) {
            std::string uscita;
            if (EseguiFFmpeg("/usr/bin/ffmpeg", {"-nostats", "-nostdin", "-i", FileFFmpeg(s), "-af", "ebur128", "-f", "null", "-"},
                             uscita) != 0) {
                state.SkipWithError("ffmpeg");
            }
        }
    }
}

void BM_LoudnessStemInternoSeriale(benchmark::State& state) {
    const std::vector<std::string>& stem = Stem();
    TRichiestaEbur128 richiesta;
    richiesta.Finestre = true;
    for (auto _ : state) {
        for (const std::string& s : stem) {
            TMisuraEbur128 misura;
            std::string errore;
            if (!MisuraEbur128(s, richiesta, misura, errore)) state.SkipWithError(errore.c_str());
            benchmark::DoNotOptimize(misura.Integrato);
        }
    }
}

BENCHMARK(BM_LoudnessStemFredda)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_LoudnessStemDallaCache)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LoudnessStemSeriale)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(1);
BENCHMARK(BM_LoudnessStemInternoSeriale)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(1);

}  // namespace

BENCHMARK_MAIN();
