// The file-to-file correction passes on the dense 16-channel test song at lengths 1, 2 and 4
// (about 200,000, 400,000 and 800,000 events). Each measurement is one whole pass: read,
// change, write. The O(N) fit and its RMS show whether a pass grows linearly with the song;
// run with --benchmark_repetitions=5 on a quiet machine, the figures of one run are noisy.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "midi/batteria.h"
#include "midi/groove.h"
#include "midi/guadagni_griglia.h"
#include "midi/riverbero_volumi.h"
#include "midi/stato_midi.h"
#include "platform/cartella_temp.h"
#include "platform/casuale.h"
#include "platform/file_binario.h"
#include "support/canzone_densa.h"

namespace {

namespace fs = std::filesystem;

struct TCanzone {
    std::string Nome;
    size_t Eventi = 0;
};

const TCanzone& Canzone(int lunghezza) {
    static std::map<int, TCanzone> fatte;
    TCanzone& c = fatte[lunghezza];
    if (c.Nome.empty()) {
        const TFileMidiTracce file = canzone_densa::CanzoneDensa(lunghezza);
        c.Eventi = canzone_densa::ContaEventi(file);
        c.Nome = platform::CartellaTemporanea() + "densa_x" + std::to_string(lunghezza) + ".mid";
        platform::ScriviFileBinario(c.Nome, canzone_densa::CanzoneDensaBytes(lunghezza));
    }
    return c;
}

using TPasso = std::function<bool(const std::string&, std::string&)>;

void Misura(benchmark::State& stato, const TPasso& passo) {
    const TCanzone& canzone = Canzone(static_cast<int>(stato.range(0)));
    bool scritto = false;
    for (auto _ : stato) {
        platform::ImpostaSeme(17);
        std::string uscita;
        scritto = passo(canzone.Nome, uscita);
        benchmark::DoNotOptimize(scritto);
        stato.PauseTiming();
        if (scritto) fs::remove(uscita);
        StatoMidiCorrector.ChiusureFiatiRapporto.Prendi();
        stato.ResumeTiming();
    }
    stato.SetComplexityN(static_cast<int64_t>(canzone.Eventi));
    // 0 for a pass that found nothing to change (the castanets: the song has none).
    stato.counters["scritto"] = scritto ? 1 : 0;
    stato.counters["eventi/s"] = benchmark::Counter(static_cast<double>(canzone.Eventi),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

const std::array<double, 16> kGuadagni = {4.0, 1.0, 0.5, 2.0, 1.0, 0.25, 1.0, 1.0, 1.5, 1.0, 1.0, 0.8, 1.0, 1.0, 3.0, 1.0};
const std::array<int32_t, 16> kSemitoni = {12, 0, -5, 0, 7, 0, 0, -12, 0, 12, 0, 0, 3, 0, 0, 24};
const std::array<int32_t, 16> kOttave = {1, 0, -1, 0, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0, -2};

void BM_MandataRiverbero(benchmark::State& s) {
    Misura(s, [](const std::string& i, std::string& u) { return ApplicaMandataRiverberoMidi(i, 40, u); });
}
void BM_SmussaVolumi(benchmark::State& s) { Misura(s, SmussaVolumiMidi); }
void BM_AccentiPianoforte(benchmark::State& s) { Misura(s, AmmorbidisciAccentiPianoforte); }
void BM_Groove(benchmark::State& s) { Misura(s, ApplicaGroove); }
void BM_StereoBatteria(benchmark::State& s) { Misura(s, CorreggiStereoBatteria); }
void BM_RinforzaCassa(benchmark::State& s) {
    Misura(s, [](const std::string& i, std::string& u) { return RinforzaCassaMidi(i, u, 1.35); });
}
void BM_AbbassaCastanets(benchmark::State& s) {
    Misura(s, [](const std::string& i, std::string& u) { return AbbassaCastanetsMidi(i, u, 0.7); });
}
void BM_GrigliaSemitoni(benchmark::State& s) {
    Misura(s, [](const std::string& i, std::string& u) {
        int32_t scartate = 0;
        return AdattaCanaliGrigliaSemitoni(i, kGuadagni, kSemitoni, u, scartate);
    });
}
void BM_GrigliaOttave(benchmark::State& s) {
    Misura(s, [](const std::string& i, std::string& u) { return AdattaCanaliGriglia(i, kGuadagni, kOttave, u); });
}
void BM_ForzaProgramma(benchmark::State& s) {
    Misura(s, [](const std::string& i, std::string& u) { return ForzaProgrammaCanale(i, 3, 0, 33, u); });
}

#define PASSO(nome) BENCHMARK(nome)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)

PASSO(BM_MandataRiverbero);
PASSO(BM_SmussaVolumi);
PASSO(BM_AccentiPianoforte);
PASSO(BM_Groove);
PASSO(BM_StereoBatteria);
PASSO(BM_RinforzaCassa);
PASSO(BM_AbbassaCastanets);
PASSO(BM_GrigliaSemitoni);
PASSO(BM_GrigliaOttave);
PASSO(BM_ForzaProgramma);

}  // namespace

BENCHMARK_MAIN();
