// The whole preparation of a channel before it is rendered (isolation with its correction
// steps, modified copy, humanisation with the drum passes, groove, expression corrector,
// peak limits and the humanising rewrite) for the 16 channels of the dense test song
// (tests/support/canzone_densa.h, about 200,000 events).
//
// BM_Canale/c: one channel alone. BM_Sequenziale: the 16 channels one after the other on one
// thread. BM_Paralleli/n: the 16 channels shared among n worker threads (each sets
// CedeUIDisabilitata and seeds its own generator), as the render pool prepares them; the
// ratio to BM_Sequenziale is the speed-up. The song's harmonic analysis is made once before
// the timings (its cache belongs to the song, not to a channel). Counter: events/s of the song.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analisi_canali.h"
#include "analysis/isola_canale.h"
#include "analysis/midi_modificato.h"
#include "analysis/umanizza.h"
#include "analysis/stonature.h"
#include "analysis/mappa_eco.h"
#include "midi/nome_temp.h"
#include "midi/passo_midi.h"
#include "platform/casuale.h"
#include "platform/cede_ui.h"
#include "platform/file_binario.h"
#include "support/canzone_densa.h"

namespace {

namespace fs = std::filesystem;

struct TBrano {
    std::string Nome;
    TCanaliInfoArray Info{};
    size_t Eventi = 0;
};

const TBrano& Densa() {
    static const TBrano brano = [] {
        TBrano b;
        b.Nome = NomeFileTempUnico("bench_preparazione_", ".mid");
        const TFileMidiTracce file = canzone_densa::CanzoneDensa(1);
        b.Eventi = canzone_densa::ContaEventi(file);
        platform::ScriviFileBinario(b.Nome, canzone_densa::CanzoneDensaBytes(1));
        AnalizzaMidiCanali(b.Nome, b.Info);
        std::string corretto;
        if (CorreggiStonatureMidi(b.Nome, 0, corretto)) fs::remove(corretto);
        return b;
    }();
    return brano;
}

// One channel from the song to its humanised file, all files deleted.
bool PreparaCanale(const TBrano& brano, int32_t canale) {
    std::string isolato, modificato, umanizzato;
    bool riuscito = IsolaCanaleMidi(brano.Nome, canale, isolato);
    if (riuscito) riuscito = CreaMidiModificato(isolato, {}, 0, modificato, true);
    if (riuscito) {
        double ritardo = 0.0;
        platform::ImpostaSeme(SemeUmanizzazione(brano.Nome, CanaleEco(brano.Nome, canale, ritardo)));
        riuscito = ApplicaUmanizzazioneMidi(modificato, umanizzato, canale, canale == kCanaleBatteria,
                                            brano.Info[static_cast<size_t>(canale)].Programma, -999, -1, true, true, 15,
                                            false);
    }
    std::error_code errore;
    for (const std::string& nome : {isolato, modificato, umanizzato})
        if (!nome.empty()) fs::remove(nome, errore);
    return riuscito;
}

void Eventi(benchmark::State& stato, const TBrano& brano) {
    stato.counters["eventi/s"] =
        benchmark::Counter(static_cast<double>(brano.Eventi), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Canale(benchmark::State& stato) {
    const TBrano& brano = Densa();
    const auto canale = static_cast<int32_t>(stato.range(0));
    for (auto _ : stato)
        if (!PreparaCanale(brano, canale)) stato.SkipWithError("preparazione non riuscita");
    stato.SetLabel("programma " + std::to_string(brano.Info[static_cast<size_t>(canale)].Programma));
    Eventi(stato, brano);
}
BENCHMARK(BM_Canale)->DenseRange(0, 15)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sequenziale(benchmark::State& stato) {
    const TBrano& brano = Densa();
    for (auto _ : stato)
        for (int32_t c = 0; c < 16; ++c)
            if (!PreparaCanale(brano, c)) stato.SkipWithError("preparazione non riuscita");
    Eventi(stato, brano);
}
BENCHMARK(BM_Sequenziale)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Paralleli(benchmark::State& stato) {
    const TBrano& brano = Densa();
    const auto lavoratori = static_cast<int>(stato.range(0));
    for (auto _ : stato) {
        std::atomic<int32_t> prossimo{0};
        std::atomic<bool> errore{false};
        std::vector<std::thread> fili;
        for (int i = 0; i < lavoratori; ++i) {
            fili.emplace_back([&] {
                CedeUIDisabilitata = true;
                for (int32_t c = prossimo++; c < 16; c = prossimo++)
                    if (!PreparaCanale(brano, c)) errore = true;
            });
        }
        for (std::thread& f : fili) f.join();
        if (errore) stato.SkipWithError("preparazione non riuscita");
    }
    Eventi(stato, brano);
}
BENCHMARK(BM_Paralleli)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
