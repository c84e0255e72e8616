// The family bank searches, each beside its plain alternative:
// - the folder search over a generated tree of 2,000 .sfz banks (100 folders of 20 banks
//   named after the families, each over 24 of its folder's samples) with every cache empty,
//   against the second search of the same tree, which finds its measurements in the quality
//   cache and the banks' sample folders remembered;
// - the alternative-bank menu of a family folder of 450 banks (sorted, capped at 400,
//   grouped by name prefix), against a plain listing of the folder's names.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "soundfonts/cache_qualita_sf.h"
#include "soundfonts/menu_sf_alternativi.h"
#include "soundfonts/ricerca_sf_famiglie.h"
#include "soundfonts/sfz_automatici.h"
#include "soundfonts/stato_config.h"

namespace {

namespace fs = std::filesystem;

const char* const kParole[] = {"Piano",   "Vibes",  "Organ", "Guitar", "Bass",  "Violin", "Strings", "Brass",
                               "Sax",     "Flute",  "Lead",  "Pad",    "Sitar", "Taiko",  "Drums",   "Rhodes"};

// A mono 16-bit WAV of 256 quiet frames at 44.1 kHz.
void ScriviWav(const fs::path& percorso) {
    std::ofstream f(percorso, std::ios::binary);
    const auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f << "RIFF";
    u32(36 + 512);
    f << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    f << "data";
    u32(512);
    for (int i = 0; i < 256; ++i) u16(static_cast<uint16_t>(i % 2 ? 300 : 65236));
}

struct TAlbero {
    fs::path Cartella = fs::temp_directory_path() / "tobrisa_bench_ricerca_sf";
    TAlbero() {
        fs::remove_all(Cartella);
        for (int c = 0; c < 100; ++c) {
            const fs::path sotto = Cartella / ("libreria " + std::to_string(c));
            fs::create_directories(sotto);
            for (int k = 0; k < 24; ++k) ScriviWav(sotto / ("s" + std::to_string(k) + ".wav"));
            for (int b = 0; b < 20; ++b) {
                const int n = c * 20 + b;
                std::ofstream sfz(sotto / (std::string(kParole[n % 16]) + " " + std::to_string(n) + ".sfz"));
                for (int k = 0; k < 24; ++k)
                    sfz << "<region> lokey=" << 30 + 3 * k << " hikey=" << 32 + 3 * k << " sample=s" << k << ".wav\n";
            }
        }
        const fs::path famiglia = Cartella / "famiglia";
        fs::create_directories(famiglia);
        for (int i = 0; i < 450; ++i)
            std::ofstream(famiglia / (std::string(kParole[i % 16]) + " " + std::to_string(i) + ".sf2")) << i;
        // A library is installed before it is searched: banks changed in the last two seconds
        // are read again by every search.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    }
    ~TAlbero() {
        std::error_code ec;
        fs::remove_all(Cartella, ec);
    }
    std::string Cache() const { return (Cartella / kNomeCacheQualitaSF).string(); }
};

const TAlbero& Albero() {
    static const TAlbero albero;
    return albero;
}

TDatiRicercaSF Dati() {
    TDatiRicercaSF dati;
    dati.Estensione = ".sfz";
    dati.Cartella = Albero().Cartella.string() + "/";
    return dati;
}

// Every cache cleared: the quality cache file, its lines in memory and the bank coverage.
void Azzera() {
    ReimpostaStatoQualitaSF();
    ReimpostaStatoSoundfont();
    fs::remove(Albero().Cache());
    StatoQualitaSF.SFQualitaCacheFile = Albero().Cache();
}

TEsitoRicercaSF Cerca(const TDatiRicercaSF& dati) {
    TEsitoRicercaSF esito = CercaBanchiFamiglie(dati);
    SfCacheSalva();
    return esito;
}

// The search from cold, or (seconda) the second search of the same tree in the same run,
// after a cold first one outside the timing.
void Ricerca(bool seconda, benchmark::State& stato) {
    const TDatiRicercaSF dati = Dati();
    for (auto _ : stato) {
        stato.PauseTiming();
        Azzera();
        if (seconda) Cerca(dati);
        const int64_t letti = StatoSfzAutomatici.BanchiLetti;
        stato.ResumeTiming();
        const TEsitoRicercaSF esito = Cerca(dati);
        benchmark::DoNotOptimize(esito.NumeroProposte);
        stato.counters["misure"] = esito.Misure;
        stato.counters["letti"] = static_cast<double>(StatoSfzAutomatici.BanchiLetti - letti);
    }
    Azzera();
}

void BM_RicercaPrima(benchmark::State& stato) { Ricerca(false, stato); }
void BM_RicercaConCache(benchmark::State& stato) { Ricerca(true, stato); }

void BM_MenuFamiglia(benchmark::State& stato) {
    TDatiMenuSF dati;
    dati.CartellaFamiglia = (Albero().Cartella / "famiglia").string();
    for (auto _ : stato) benchmark::DoNotOptimize(CostruisciMenuSFAlternativi(dati).Voci.size());
}

void BM_ElencoCartella(benchmark::State& stato) {
    const fs::path famiglia = Albero().Cartella / "famiglia";
    for (auto _ : stato) {
        std::vector<std::string> nomi;
        for (const auto& voce : fs::directory_iterator(famiglia)) nomi.push_back(voce.path().filename().string());
        benchmark::DoNotOptimize(nomi.size());
    }
}

}  // namespace

BENCHMARK(BM_RicercaPrima)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RicercaConCache)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MenuFamiglia)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ElencoCartella)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
