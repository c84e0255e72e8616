// Loading a settings file of many sections (archives keep one section per song), from 1,000
// to 100,000 sections of two keys each, every name given twice in the file (the repeat
// joins the first). The fitted complexity (BigO) shows loading linear in the number of
// sections; with each header looked up by a scan of the sections read so far, 100,000 took
// 39 s. Reading one key of every section of the loaded file is measured beside it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_ini.h"

namespace {

std::string Testo(int64_t sezioni) {
    std::string testo;
    for (int64_t i = 0; i < sezioni; ++i) {
        testo += "[/musica/Brano " + std::to_string(i) + ".mid]\nVolume=" + std::to_string(i % 128) + "\n\n";
    }
    for (int64_t i = 0; i < sezioni; ++i) testo += "[/MUSICA/brano " + std::to_string(i) + ".mid]\nTono=2\n\n";
    return testo;
}

void BM_CaricaIni(benchmark::State& stato) {
    const std::string percorso = (std::filesystem::temp_directory_path() / "tobrisa_bench_sezioni.ini").string();
    std::ofstream(percorso, std::ios::binary) << Testo(stato.range(0));
    for (auto _ : stato) {
        const platform::FileIni ini(percorso);
        benchmark::DoNotOptimize(ini.ReadInteger("/musica/brano 7.mid", "tono", 0));
    }
    std::filesystem::remove(percorso);
    stato.SetComplexityN(stato.range(0));
}
BENCHMARK(BM_CaricaIni)->Unit(benchmark::kMillisecond)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

void BM_LeggiOgniSezione(benchmark::State& stato) {
    platform::FileIni ini;
    ini.SetText(Testo(stato.range(0)));
    for (auto _ : stato) {
        int64_t somma = 0;
        for (int64_t i = 0; i < stato.range(0); ++i) somma += ini.ReadInteger("/musica/Brano " + std::to_string(i) + ".mid", "Volume", 0);
        benchmark::DoNotOptimize(somma);
    }
    stato.SetComplexityN(stato.range(0));
}
BENCHMARK(BM_LeggiOgniSezione)->Unit(benchmark::kMillisecond)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
