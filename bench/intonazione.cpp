// The tuning check's costs. First the pitch estimator: one window by the FFT correlation
// against the direct sum of the normalised difference function, side by side over the
// windows of one bank plan (66 notes x 6 velocities x 9 regions x 5 windows, cycled over
// probe-like signals), in windows per second. Then engine 1's "Crea File Audio" on the
// 16-channel benchmark song with TimGM6mb, the tuning check off and on, with the probes the
// check rendered and how many of them measured a note another channel had measured already
// (what a shared probe cache would have saved; each parallel check keeps its own).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "pipeline/crea_file_audio.h"
#include "platform/file_binario.h"
#include "services/archivio.h"
#include "services/cartelle.h"
#include "services/sidecar.h"
#include "soundfonts/stima_frequenza.h"
#include "support/dialoghi_finti.h"
#include "support/stima_diretta.h"

#include "strada_semplice.h"

namespace {

namespace fs = std::filesystem;
using namespace strada_semplice;

constexpr int64_t kFinestrePiano = 66 * 6 * 9 * 5;

// A decaying sawtooth of every probe pitch from note 30 to 93, each as long as a decoded probe.
std::vector<TCampioniTune> Segnali() {
    std::vector<TCampioniTune> segnali;
    for (int nota = 30; nota <= 93; nota += 3) {
        const double hz = 440.0 * std::pow(2.0, (nota - 69) / 12.0);
        TCampioniTune x(22400, 0.0);
        for (int k = 1; k * hz < 7000.0; ++k)
            for (size_t i = 0; i < x.size(); ++i)
                x[i] += 0.3 / k * std::exp(-static_cast<double>(i) / 16000.0) *
                        std::sin(2 * std::numbers::pi * k * hz * static_cast<double>(i) / 16000.0);
        segnali.push_back(std::move(x));
    }
    return segnali;
}

template <bool (*Stima)(const TCampioniTune&, int32_t, int32_t, double&)>
void BM_Finestre(benchmark::State& stato) {
    const std::vector<TCampioniTune> segnali = Segnali();
    size_t k = 0;
    int64_t finestre = 0;
    for (auto _ : stato) {
        double f0 = 0;
        const TCampioniTune& x = segnali[k % segnali.size()];
        benchmark::DoNotOptimize(Stima(x, kFrequenzaTune, 3200 + static_cast<int32_t>(k % 13) * 1280, f0));
        benchmark::DoNotOptimize(f0);
        ++k;
        ++finestre;
    }
    stato.SetItemsProcessed(finestre);
    stato.counters["finestre_s"] = benchmark::Counter(static_cast<double>(finestre), benchmark::Counter::kIsRate);
    stato.counters["piano_s"] =
        benchmark::Counter(static_cast<double>(finestre) / kFinestrePiano, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Finestre<StimaFrequenza>)->Name("StimaFrequenza/fft")->UseRealTime();
BENCHMARK(BM_Finestre<StimaFrequenzaDiretta>)->Name("StimaFrequenza/diretta")->UseRealTime();

// Probe lines of the last run of the log, and how many repeat a (program, note, velocity)
// that an earlier channel measured.
void SondeDalLog(const std::string& log, int& sonde, int& ripetute) {
    std::ifstream in(log);
    sonde = ripetute = 0;
    std::set<std::string> viste;
    for (std::string riga; std::getline(in, riga);) {
        if (riga.find("=====") != std::string::npos) {
            sonde = ripetute = 0;
            viste.clear();
        }
        const size_t ch = riga.find("intonazione: ch");
        if (ch == std::string::npos || riga.find(" velocity") == std::string::npos) continue;
        ++sonde;
        const size_t nota = riga.find(" nota", ch);
        if (nota == std::string::npos) continue;
        // The channel's bank is the song's SoundFont for all: the note and velocity decide.
        if (!viste.insert(riga.substr(nota, riga.find(':', nota) - nota)).second) ++ripetute;
    }
}

void BM_Motore1Intonazione(benchmark::State& stato) {
    const bool controllo = stato.range(0) != 0;
    if (!fs::exists(kSoundFont)) {
        stato.SkipWithError("SoundFont missing");
        return;
    }
    const fs::path casa = CasaTemporanea("bench_intonazione");
    ReimpostaStati();
    ImpostaPercorsoArchivio(PercorsoIniPrincipale());
    fs::create_directories(fs::path(PercorsoIniPrincipale()).parent_path());
    std::ofstream(PercorsoIniPrincipale()) << "[Opzioni]\nControlloIntonazione=" << (controllo ? 1 : 0) << "\n";
    const std::string midi = (casa / "canzone.mid").string();
    platform::ScriviFileBinario(midi, Canzone());
    DialoghiFinti dialoghi;
    TStatoJobBrevinto job;
    const TCreaFileBench lavoro = CreaFileBench(midi, kSoundFont, 1);
    double secondi = 0;
    int sonde = 0, ripetute = 0;
    for (auto _ : stato) {
        fs::remove_all(CartellaFilesDelMidi(midi));
        const auto inizio = std::chrono::steady_clock::now();
        if (CreaFileAudio(job, lavoro.Controlli, lavoro.Finestra) != TEsitoCreaFile::Completato) {
            stato.SkipWithError("job failed");
            break;
        }
        secondi += Secondi(inizio);
        SondeDalLog(CartellaFilesDelMidi(midi) + "canzone_log_diagnosi.txt", sonde, ripetute);
    }
    stato.counters["job_s"] = secondi / static_cast<double>(std::max<int64_t>(stato.iterations(), 1));
    stato.counters["sonde"] = sonde;
    stato.counters["sonde_ripetute"] = ripetute;
    ReimpostaStati();
    fs::remove_all(casa);
}
BENCHMARK(BM_Motore1Intonazione)->ArgName("controllo")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
