// "Crea File Audio" with engine 0 on a four-minute 16-channel song (or the file that
// TOBRISA_BENCH_SONG names), side by side with the plain road a user would script: one
// fluidsynth render of the same song and SoundFont at 48 kHz, then an ffmpeg encode to a
// 320 kbit/s MP3. Both run in every iteration, each timed on its own. Counters: seconds of our job, seconds of the plain road, and their ratio.
// The job runs headless: a temporary home, scripted dialogs and no window callbacks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "analysis/midi_taglio.h"
#include "services/archivio.h"
#include "services/cartelle.h"
#include "services/sidecar.h"
#include "pipeline/crea_file_audio.h"
#include "platform/file_binario.h"
#include "support/dialoghi_finti.h"

#include "strada_semplice.h"

namespace {

namespace fs = std::filesystem;
using namespace strada_semplice;

void BM_CreaFileAudioControStradaSemplice(benchmark::State& stato) {
    if (!fs::exists(kSoundFont)) {
        stato.SkipWithError("SoundFont missing");
        return;
    }
    const fs::path casa = CasaTemporanea("bench_crea_file");
    if (casa.empty()) {
        stato.SkipWithError("no temporary home");
        return;
    }
    ReimpostaStati();
    ImpostaPercorsoArchivio(PercorsoIniPrincipale());
    const std::string midi = (casa / "canzone.mid").string();
    if (!platform::ScriviFileBinario(midi, CanzoneDelBanco()) || fs::file_size(midi) == 0) {
        stato.SkipWithError("song unreadable (TOBRISA_BENCH_SONG)");
        return;
    }
    DialoghiFinti dialoghi;
    TStatoJobBrevinto job;
    const TCreaFileBench lavoro = CreaFileBench(midi, kSoundFont, 0);

    double nostro = 0;
    double semplice = 0;
    for (auto _ : stato) {
        // A fresh song folder each time, so no overwrite question comes up.
        fs::remove_all(CartellaFilesDelMidi(midi));
        const auto inizio = std::chrono::steady_clock::now();
        const TEsitoCreaFile esito = CreaFileAudio(job, lavoro.Controlli, lavoro.Finestra);
        nostro += Secondi(inizio);
        if (esito != TEsitoCreaFile::Completato || !fs::exists(NomeUscitaCreaFile(midi, 0))) {
            stato.SkipWithError(dialoghi.Chiamate.empty() ? "job failed" : dialoghi.Chiamate.back().Testo.c_str());
            break;
        }
        ConservaProdotti("motore0", CartellaFilesDelMidi(midi) + "canzone_log_diagnosi.txt", NomeUscitaCreaFile(midi, 0));
        if (!CronometraStradaSemplice(stato, casa, midi, semplice)) break;
    }
    ContatoriRapporto(stato, nostro, semplice);
    stato.SetLabel(std::to_string(static_cast<int>(DurataMidiSecondi(midi) + 0.5)) + " s di brano");
    ConservaLogDelBanco(CartellaFilesDelMidi(midi) + "canzone_log_diagnosi.txt");
    ReimpostaStati();
    fs::remove_all(casa);
}
BENCHMARK(BM_CreaFileAudioControStradaSemplice)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
