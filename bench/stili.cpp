// The creation of a styled MIDI (the ballad, style 0, and the genre path, style 7, with its
// clean-up) beside the plain road of reading and writing the same file with the shared
// reader and writer, on the dense 16-channel song of the tests (many pitch bends) and on
// the same song twice as long. Ratios to report: each style against the plain road at one
// length, and each operation at length 2 against length 1.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "midi/nome_temp.h"
#include "midi/passo_midi.h"
#include "platform/file_binario.h"
#include "styles/crea_midi_stile.h"
#include "support/canzone_densa.h"

namespace {

namespace fs = std::filesystem;

struct TFileProva {
    std::string Sorgente, Destinazione;
    explicit TFileProva(int lunghezza)
        : Sorgente(NomeFileTempUnico("bench_stili_", ".mid")), Destinazione(NomeFileTempUnico("bench_stili_out_", ".mid")) {
        platform::ScriviFileBinario(Sorgente, canzone_densa::CanzoneDensaBytes(lunghezza));
    }
    ~TFileProva() {
        std::error_code ec;
        fs::remove(Sorgente, ec);
        fs::remove(Destinazione, ec);
    }
};

void BM_StradaSemplice(benchmark::State& stato) {
    const TFileProva f(static_cast<int>(stato.range(0)));
    for (auto _ : stato) {
        TFileMidiTracce file;
        benchmark::DoNotOptimize(LeggiFileMidiTracce(f.Sorgente, file));
        platform::ScriviFileBinario(f.Destinazione, ScriviFileMidiTracce(file));
    }
}

void Stile(benchmark::State& stato, int32_t indice) {
    const TFileProva f(static_cast<int>(stato.range(0)));
    TSceltaStile scelta = SceltaStileDefault();
    scelta.Stile = indice;
    for (auto _ : stato) {
        TProgrammiCanali programmi;
        std::string rapporto;
        if (!CreaMidiStile(f.Sorgente, f.Destinazione, scelta, programmi, rapporto)) stato.SkipWithError("style failed");
    }
}

void BM_StileBallad(benchmark::State& stato) { Stile(stato, 0); }
void BM_StileDisco(benchmark::State& stato) { Stile(stato, 7); }

}  // namespace

BENCHMARK(BM_StradaSemplice)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StileBallad)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StileDisco)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
