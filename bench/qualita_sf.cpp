// The bank readers and the quality cache, each beside its plain alternative:
// - a lookup in a full 20,000-line cache through its index, against the scan of every line
//   (key compared ignoring case) that the lookup would otherwise make, with the same key,
//   load and parse steps around it; the banks' lines are spread evenly over the list;
// - loading the 142 MB FluidR3_GM.sf2 (its preset tables only) against one plain read of
//   the whole file (from the page cache once the first run has warmed it).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_binario.h"
#include "platform/testo_ascii.h"
#include "soundfonts/cache_qualita_sf.h"
#include "soundfonts/info_sf2.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBanchi = 100;
const char* const kFluid = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// 100 small banks on disk and a cache file of 20,000 lines, one line per bank at every
// 200th place among lines of banks that no longer exist.
struct TCachePiena {
    fs::path Cartella = fs::temp_directory_path() / "tobrisa_bench_cache_qualita";
    std::vector<std::string> Banchi;

    TCachePiena() {
        fs::create_directories(Cartella);
        ReimpostaStatoQualitaSF();
        StatoQualitaSF.SFQualitaCacheFile = (Cartella / kNomeCacheQualitaSF).string();
        for (int i = 0; i < kBanchi; ++i) {
            Banchi.push_back((Cartella / ("Banco " + std::to_string(i) + ".sf2")).string());
            std::ofstream(Banchi.back()) << i;
        }
        TQualitaSF q = QualitaVuota();
        q.Valida = true;
        q.NomePreset = "Grand Piano";
        std::ofstream file(StatoQualitaSF.SFQualitaCacheFile, std::ios::binary);
        file << "ZORSFQ1\n";
        for (size_t riga = 0; riga < kMassimoRigheCacheQualita; ++riga) {
            if (riga % 200 == 199) {
                file << ChiaveCacheQualita(Banchi[riga / 200], "F0") << '\t' << ValoreQualitaCache(q) << '\n';
            } else {
                file << "/vecchi/banco " << riga << ".sf2|1000|1700000000|F" << riga % 23 << '\t'
                     << ValoreQualitaCache(q) << '\n';
            }
        }
        file.close();
        CaricaCacheQualita();
    }
    ~TCachePiena() {
        ReimpostaStatoQualitaSF();
        std::error_code ec;
        fs::remove_all(Cartella, ec);
    }
};

// The lookup as a scan of the lines for the first key that matches ignoring case.
bool CercaScansione(const std::string& percorso, const std::string& tag, TQualitaSF& q) {
    const std::string chiave = ChiaveCacheQualita(percorso, tag);
    if (chiave.empty()) return false;
    CaricaCacheQualita();
    for (const std::string& riga : *StatoQualitaSF.CacheQualita) {
        const size_t tab = riga.find('\t');
        if (UgualiSenzaMaiuscole(std::string_view(riga).substr(0, tab), chiave))
            return QualitaDaValoreCache(riga.substr(tab + 1), q);
    }
    return false;
}

template <bool (*Cerca)(const std::string&, const std::string&, TQualitaSF&)>
void Ricerche(benchmark::State& stato) {
    const TCachePiena cache;
    TQualitaSF q;
    size_t i = 0;
    for (auto _ : stato) {
        if (!Cerca(cache.Banchi[i++ % cache.Banchi.size()], "F0", q)) stato.SkipWithError("riga assente");
        benchmark::DoNotOptimize(q);
    }
}

void BM_CacheCercaIndice(benchmark::State& stato) { Ricerche<SfCacheCerca>(stato); }
BENCHMARK(BM_CacheCercaIndice);

void BM_CacheCercaScansione(benchmark::State& stato) { Ricerche<CercaScansione>(stato); }
BENCHMARK(BM_CacheCercaScansione);

void BM_CaricaFluidR3(benchmark::State& stato) {
    if (!fs::exists(kFluid)) {
        stato.SkipWithError("FluidR3_GM.sf2 assente");
        return;
    }
    for (auto _ : stato) {
        TInfoSF2 info;
        if (!info.Carica(kFluid)) stato.SkipWithError("banco illeggibile");
        benchmark::DoNotOptimize(info.Preset.data());
    }
}
BENCHMARK(BM_CaricaFluidR3)->Unit(benchmark::kMillisecond);

void BM_LetturaInteraFluidR3(benchmark::State& stato) {
    if (!fs::exists(kFluid)) {
        stato.SkipWithError("FluidR3_GM.sf2 assente");
        return;
    }
    for (auto _ : stato) {
        std::vector<uint8_t> byte;
        if (!platform::LeggiFileBinario(kFluid, byte)) stato.SkipWithError("banco illeggibile");
        benchmark::DoNotOptimize(byte.data());
    }
}
BENCHMARK(BM_LetturaInteraFluidR3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
