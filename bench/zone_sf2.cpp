// The keys a SoundFont 2 preset covers, read from crafted banks whose bags alternate
// between all of their generator table and none (the worst layout a file can have), from
// 4,096 to 65,535 bags a table. The fitted complexity (BigO) shows the reading linear in
// the tables' size; walked per overlapping bag it grew with the cube (64 KB took 17 s).
// The real General MIDI bank is read beside it for scale.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "soundfonts/sf2_prova.h"
#include "soundfonts/zone_sf2.h"

namespace {

void Leggi(benchmark::State& stato, const std::string& percorso) {
    TTastiCoperti tasti{};
    std::string nome;
    for (auto _ : stato) {
        if (!LeggiZoneSF2(percorso, 0, 0, tasti, nome)) stato.SkipWithError("banco illeggibile");
        benchmark::DoNotOptimize(tasti);
    }
}

void BM_ZoneBancoAlternato(benchmark::State& stato) {
    const auto bag = static_cast<uint16_t>(stato.range(0));
    const std::string percorso = sf2prova::ScriviInTemp(sf2prova::Sf2Alternato(bag), "tobrisa_bench_alternato.sf2");
    Leggi(stato, percorso);
    std::remove(percorso.c_str());
    stato.SetComplexityN(bag);
}
BENCHMARK(BM_ZoneBancoAlternato)->RangeMultiplier(2)->Range(4096, 32768)->Arg(65535)->Complexity(benchmark::oN);

void BM_ZoneFluidR3(benchmark::State& stato) {
    const std::string banco = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    if (!std::filesystem::exists(banco)) {
        stato.SkipWithError("FluidR3_GM.sf2 assente");
        return;
    }
    Leggi(stato, banco);
}
BENCHMARK(BM_ZoneFluidR3);

}  // namespace

BENCHMARK_MAIN();
