// The zones of a preset as the quality measure reads them (TInfoSF2::ZonePreset, once per
// family), from crafted banks of one preset whose zones all name one large instrument, from
// 4,096 to 65,535 zones each (32,767 for the disjoint bank; 0.8 MB at the top, as large as
// 16-bit indexes let these layouts grow):
// - crossed: every preset zone keeps the instrument's one sampled zone, its other zones empty;
// - disjoint: no preset zone keeps any instrument zone (keys 0 against 1).
// The fitted complexity (BigO) shows the walk linear in the tables' size; read again under
// every preset zone the instrument cost the product of the two tables (48.6 s a call for a
// 1 MB bank, about 14 minutes for the measure of every family). The whole family measure
// of the largest crossed bank, and that of the real General MIDI bank for scale, beside it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "soundfonts/info_sf2.h"
#include "soundfonts/sf2_prova.h"

namespace {

void Zone(benchmark::State& stato, bool disgiunti) {
    const auto bag = static_cast<uint16_t>(stato.range(0));
    const std::string percorso =
        sf2prova::ScriviInTemp(sf2prova::Sf2Incrociato(bag, disgiunti), "tobrisa_bench_incrociato.sf2");
    TInfoSF2 info;
    if (!info.Carica(percorso)) stato.SkipWithError("banco illeggibile");
    for (auto _ : stato) benchmark::DoNotOptimize(info.ZonePreset(0));
    std::remove(percorso.c_str());
    stato.SetComplexityN(bag);
}

void BM_ZonePresetIncrociato(benchmark::State& stato) { Zone(stato, false); }
BENCHMARK(BM_ZonePresetIncrociato)->Unit(benchmark::kMillisecond)->RangeMultiplier(2)->Range(4096, 32768)->Arg(65535)->Complexity(benchmark::oN);

void BM_ZonePresetDisgiunto(benchmark::State& stato) { Zone(stato, true); }
BENCHMARK(BM_ZonePresetDisgiunto)->Unit(benchmark::kMillisecond)->RangeMultiplier(2)->Range(4096, 32767)->Complexity(benchmark::oN);

// The measure of every family on the largest crossed bank, each loading the bank anew.
void BM_FamiglieIncrociato(benchmark::State& stato) {
    const std::string percorso =
        sf2prova::ScriviInTemp(sf2prova::Sf2Incrociato(65535, false), "tobrisa_bench_famiglie.sf2");
    for (auto _ : stato) {
        for (int32_t f = 0; f < kFamiglieSF; ++f) benchmark::DoNotOptimize(MisuraQualitaSF2(percorso, f));
    }
    std::remove(percorso.c_str());
}
BENCHMARK(BM_FamiglieIncrociato)->Unit(benchmark::kMillisecond);

void BM_FamiglieFluidR3(benchmark::State& stato) {
    const std::string banco = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    if (!std::filesystem::exists(banco)) {
        stato.SkipWithError("FluidR3_GM.sf2 assente");
        return;
    }
    for (auto _ : stato) {
        for (int32_t f = 0; f < kFamiglieSF; ++f) benchmark::DoNotOptimize(MisuraQualitaSF2(banco, f));
    }
}
BENCHMARK(BM_FamiglieFluidR3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
