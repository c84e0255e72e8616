// The audio-to-MIDI preview of a 4-minute, 8-channel song with drums and a string ensemble:
// the balanced road (one fluidsynth per channel, the string stems capped against the drums,
// the ffmpeg sum) side by side with one plain fluidsynth render of the same preview MIDI.
// Peak memory is the process's own high-water mark after each benchmark ("max_rss_kb"; the
// children's figure is left out: a child forked from this process counts its parent's pages
// until it execs). Target: at most 1.5 times the plain render on an 8-core machine.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/motore_zero_bilanciato.h"
#include "platform/cartella_temp.h"
#include "platform/core_cpu.h"
#include "platform/processo.h"
#include "services/percorsi_programmi.h"
#include "transcription/bilanciamento_archi.h"
#include "transcription/brano_prova.h"

namespace {

const std::string& Cartella() {
    static const std::string cartella = [] {
        const std::string c = platform::CartellaTemporanea() + "bench_anteprima/";
        std::filesystem::create_directories(c);
        return c;
    }();
    return cartella;
}

// Four minutes: drums, bass, piano, strings (48), pad (89), guitar, organ and lead.
const std::string& BranoPreascolto() {
    static const std::string percorso = [] {
        static const uint8_t kCanali[8] = {9, 0, 1, 2, 3, 4, 5, 6};
        static const uint8_t kProgrammi[8] = {0, 33, 0, 48, 89, 24, 16, 80};
        std::vector<TArrayEventi> tracce(8);
        for (int c = 0; c < 8; ++c) {
            if (kCanali[c] != 9) tracce[c].push_back(canzone_densa::Canale(0, 0xC0, kCanali[c], kProgrammi[c], 0));
            const int64_t passo = kCanali[c] == 9 ? 250 : 1000;
            for (int64_t t = 0; t < 240000; t += passo) {
                const uint8_t nota = static_cast<uint8_t>(kCanali[c] == 9 ? 36 + (t / passo) % 3 * 2 : 48 + c * 3);
                tracce[c].push_back(canzone_densa::Canale(t, 0x90, kCanali[c], nota, kCanali[c] == 2 ? 120 : 80));
                tracce[c].push_back(canzone_densa::Canale(t + passo - 20, 0x80, kCanali[c], nota, 0));
            }
        }
        brano_prova::ScriviBrano(Cartella() + "preview.mid", std::move(tracce));
        return Cartella() + "preview.mid";
    }();
    return percorso;
}

TComandoRender Comando(const std::string& wav) {
    return {RisolviPercorsoEseguibile("", "fluidsynth"),
            {"-F", wav, "-n", "-i", "-r", "44100", "-g", "0.8", brano_prova::kSoundFont, BranoPreascolto()}};
}

void Memoria(benchmark::State& state) {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    state.counters["max_rss_kb"] = static_cast<double>(uso.ru_maxrss);
}

void BM_AnteprimaBilanciata(benchmark::State& state) {
    const std::string ffmpeg = RisolviPercorsoEseguibile("", "ffmpeg");
    for (auto _ : state) {
        std::string riferimento;
        TCurveArchi curve;
        RenderizzaZeroBilanciato(
            Comando(Cartella() + "bilanciata.wav"), "", ffmpeg, -1,
            [&](const std::vector<std::string>& stem) { BilanciaStemArchi(stem, BranoPreascolto(), curve, [] {}); },
            [] {}, [] { return false; }, riferimento, NumeroCoreFisici(), "");
        if (!riferimento.empty()) std::filesystem::remove(riferimento);
    }
    Memoria(state);
}
BENCHMARK(BM_AnteprimaBilanciata)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

void BM_AnteprimaSemplice(benchmark::State& state) {
    const TComandoRender comando = Comando(Cartella() + "semplice.wav");
    for (auto _ : state) {
        platform::Processo fluidsynth;
        platform::OpzioniProcesso opzioni;
        opzioni.catturaUscita = false;
        if (!fluidsynth.Avvia(comando.Eseguibile, comando.Parametri, opzioni) || !fluidsynth.AttendiFine(600000)) {
            state.SkipWithError("fluidsynth failed");
        }
    }
    Memoria(state);
}
BENCHMARK(BM_AnteprimaSemplice)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
