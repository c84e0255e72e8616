// The bank tuning table's measuring of a whole SF2 bank (every family but the drums, up to
// three programs of six probes each, through fluidsynth) on TimGM6mb.sf2 and FluidR3_GM.sf2:
// MisuraBanchiIntonazione's pool (2 to 8 threads, as it chooses) against the same work items
// measured one after another, side by side in each repetition, both from an empty table and
// probe cache. Beside the seconds: the starts under the process-launch lock, the time threads
// waited for it and the time it was held, and how many families the two runs measured
// differently (always 0: the pool changes nothing of the table).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/blocco_avvio.h"
#include "platform/cartella_temp.h"
#include "services/cartelle.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/preparazione_banchi_sfz.h"
#include "soundfonts/tabella_intonazione_banchi.h"

namespace {

namespace fs = std::filesystem;
using Orologio = std::chrono::steady_clock;

const char* const kBanchi[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"};
const std::string kFluidsynth = "/usr/bin/fluidsynth";
const std::string kFFmpeg = "/usr/bin/ffmpeg";

struct TMisura {
    double Media = 0, Dispersione = 0;
    int32_t Conteggio = 0;
    bool Memorizzabile = true;
};
using TMisure = std::map<int32_t, TMisura>;

// A home of its own, so the table is written into a data folder nobody else reads.
struct TCasa {
    std::string Cartella = platform::NuovaCartellaTemporanea("tobrisa_bench_intonazione_banchi_");
    TCasa() {
        fs::create_directories(Cartella + "Music");
        setenv("HOME", Cartella.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        AzzeraCartelleZor();
    }
    ~TCasa() {
        std::error_code ec;
        fs::remove_all(Cartella, ec);
        AzzeraCartelleZor();
    }
};

// No stored line and no probe of an earlier run: every family is measured again.
void DaVuoto() {
    std::error_code ec;
    fs::remove(PercorsoIntonazioneBanchi(), ec);
    AzzeraTabellaIntonazioneBanchi();
    NuovaAnalisiIntonazione();
}

double Secondi(Orologio::time_point inizio) { return std::chrono::duration<double>(Orologio::now() - inizio).count(); }

// The launch-lock counters of one run.
TContiBloccoLancio Differenza(const TContiBloccoLancio& prima) {
    const TContiBloccoLancio dopo = ContiBloccoLancio();
    return {dopo.Avvii - prima.Avvii, dopo.Attese - prima.Attese, dopo.AttesaNs - prima.AttesaNs,
            dopo.TenutoNs - prima.TenutoNs};
}

// The work items the pool makes, each run as a pool job alone: the one-thread measuring.
TMisure InSequenza(const std::string& banco) {
    std::vector<TLavoroFam> lavori;
    AggiungiLavoriBanco(banco, false, lavori);
    TMisure misure;
    for (const TLavoroFam& lavoro : lavori) {
        TFamJob job(lavoro, kFluidsynth, kFFmpeg, false);
        job.Avvia();
        job.Attendi();
        InoltraLogBanchi();
        for (size_t i = 0; i < static_cast<size_t>(job.FamiglieFatte); ++i)
            misure[job.Famiglie[i]] = {job.Scarti[i], job.Dispersioni[i], job.Misure[i], job.Memorizzabili[i] != 0};
    }
    return misure;
}

// Families the table holds otherwise than the one-thread run measured them.
int32_t Diverse(const std::string& banco, const TMisure& attese) {
    int32_t diverse = 0;
    for (const auto& [famiglia, m] : attese) {
        double media = 0, dispersione = 0;
        int32_t conteggio = 0;
        const bool trovata = CercaIntonazioneBanco(banco, famiglia, media, dispersione, conteggio);
        if (trovata != m.Memorizzabile ||
            (trovata && (std::fabs(media - m.Media) > 1e-9 || std::fabs(dispersione - m.Dispersione) > 1e-9 ||
                         conteggio != m.Conteggio)))
            ++diverse;
    }
    return diverse;
}

void Contatori(benchmark::State& stato, const std::string& nome, double secondi, const TContiBloccoLancio& c) {
    stato.counters[nome + "_s"] = secondi;
    stato.counters[nome + "_avvii"] = static_cast<double>(c.Avvii);
    stato.counters[nome + "_attesa_ms"] = static_cast<double>(c.AttesaNs) / 1e6;
    stato.counters[nome + "_tenuto_ms"] = static_cast<double>(c.TenutoNs) / 1e6;
}

void BM_MisuraBanchiIntonazione(benchmark::State& stato) {
    const std::string banco = kBanchi[stato.range(0)];
    if (!fs::exists(banco) || !fs::exists(kFluidsynth)) {
        stato.SkipWithError("SoundFont or fluidsynth missing");
        return;
    }
    stato.SetLabel(fs::path(banco).filename().string());
    const TCasa casa;
    for (auto _ : stato) {
        DaVuoto();
        const TContiBloccoLancio primaPool = ContiBloccoLancio();
        const Orologio::time_point inizioPool = Orologio::now();
        int32_t nuove = 0;
        MisuraBanchiIntonazione({banco}, false, kFluidsynth, kFFmpeg, nullptr, nuove);
        const double pool = Secondi(inizioPool);
        const TContiBloccoLancio contiPool = Differenza(primaPool);

        const TTabellaIntonazioneBanchi tabella = TabellaIntonazioneBanchi;
        DaVuoto();
        const TContiBloccoLancio primaSequenza = ContiBloccoLancio();
        const Orologio::time_point inizioSequenza = Orologio::now();
        const TMisure sequenza = InSequenza(banco);
        const double secondiSequenza = Secondi(inizioSequenza);
        const TContiBloccoLancio contiSequenza = Differenza(primaSequenza);

        // The pool's table back, to hold it against the one-thread measures.
        TabellaIntonazioneBanchi = tabella;
        Contatori(stato, "pool", pool, contiPool);
        Contatori(stato, "sequenza", secondiSequenza, contiSequenza);
        stato.counters["sequenza/pool"] = pool > 0 ? secondiSequenza / pool : 0;
        stato.counters["famiglie"] = nuove;
        stato.counters["diverse"] = Diverse(banco, sequenza);
        stato.SetIterationTime(pool);
    }
    DaVuoto();
}

}  // namespace

BENCHMARK(BM_MisuraBanchiIntonazione)
    ->ArgName("banco")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
