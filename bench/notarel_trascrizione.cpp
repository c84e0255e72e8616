// The project's notarel on a 30-second mix of piano chords, bass and flute rendered by
// fluidsynth, side by side with the ffmpeg decode it starts with (the floor no transcriber
// can go under). Each measurement is one whole run of the program; the counter
// "fattore_tempo_reale" is the run's time divided by the audio's length (target: at most 0.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cartella_temp.h"
#include "platform/cartelle_sistema.h"
#include "platform/processo.h"
#include "transcription/brano_prova.h"

namespace {

constexpr int kSecondi = 30;

const std::string& WavMisto() {
    static const std::string wav = [] {
        const std::string cartella = platform::CartellaTemporanea() + "bench_notarel/";
        std::filesystem::create_directories(cartella);
        std::vector<brano_prova::TNotaProva> note;
        brano_prova::ScriviBrano(cartella + "misto.mid", brano_prova::BranoMisto(kSecondi, note));
        if (!brano_prova::RenderizzaWav(cartella + "misto.mid", cartella + "misto.wav")) {
            throw std::runtime_error("fluidsynth could not render the mix");
        }
        return cartella + "misto.wav";
    }();
    return wav;
}

void Misura(benchmark::State& state, const std::string& programma, const std::vector<std::string>& argomenti) {
    double totale = 0;
    for (auto _ : state) {
        const auto inizio = std::chrono::steady_clock::now();
        const platform::RisultatoProgramma r = platform::EseguiProgramma(programma, argomenti);
        const double secondi = std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
        if (r.codiceUscita != 0) state.SkipWithError(("exit " + std::to_string(r.codiceUscita)).c_str());
        state.SetIterationTime(secondi);
        totale += secondi;
    }
    state.counters["fattore_tempo_reale"] = totale / static_cast<double>(state.iterations()) / kSecondi;
}

void BM_NotarelTrascrizione(benchmark::State& state) {
    const std::string programma = platform::CartellaRisorse() + "/tools/notarel/motore/notarel.js";
    Misura(state, "node", {programma, WavMisto(), "-o", platform::CartellaTemporanea() + "bench_notarel/uscita"});
}

void BM_SoloDecodificaFfmpeg(benchmark::State& state) {
    Misura(state, "ffmpeg",
           {"-nostdin", "-v", "error", "-y", "-i", "file:" + WavMisto(), "-ac", "1", "-ar", "22050", "-f", "f32le",
            "file:" + platform::CartellaTemporanea() + "bench_notarel/decodificato.raw"});
}

}  // namespace

BENCHMARK(BM_NotarelTrascrizione)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SoloDecodificaFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
