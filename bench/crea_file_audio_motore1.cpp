// "Crea File Audio" with engine 1 (every used channel rendered by its own fluidsynth, the
// renders side by side, then the mix and master) on a four-minute 16-channel song (or the
// file that TOBRISA_BENCH_SONG names), side by side with the plain road a user would
// script: one fluidsynth render of the whole song with the same SoundFont at 48 kHz, then an
// ffmpeg encode to a 320 kbit/s MP3. Both run in every iteration, each timed on its own. Counters: seconds of our job, of the plain road, their
// ratio, and the job's phases read from the song's diagnostic log (preparation of the
// channels, their renders, the stem balancing, the mix); the label ends with the job's own
// timing line. The job runs once with the stem balancing off and once with the defaults.
//
// The render pool sizes itself from the processors the process may run on, so a smaller
// machine is played on a larger one by pinning the benchmark:
//   taskset -c 0-7 bin/bench_crea_file_audio_motore1
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Seconds of the day of a log line "  hh:nn:ss.zzz  text"; -1 for any other line.
double OraRiga(const std::string& riga) {
    int h = 0, m = 0, s = 0, ms = 0;
    if (std::sscanf(riga.c_str(), " %d:%d:%d.%d", &h, &m, &s, &ms) != 4) return -1;
    return h * 3600.0 + m * 60.0 + s + ms / 1000.0;
}

// The phases of the last run in the log: from the first line to the pool's start, to the
// last channel verdict, to the mixer's start line, to the created file.
struct TFasi {
    double Preparazione = 0, Render = 0, Bilanciamento = 0, Mix = 0;
};
TFasi FasiDalLog(const std::string& log) {
    std::ifstream in(log);
    double inizio = -1, pool = -1, fineRender = -1, mix = -1, fine = -1;
    for (std::string riga; std::getline(in, riga);) {
        if (riga.find("=====") != std::string::npos) {
            inizio = -1;
            continue;
        }
        const double t = OraRiga(riga);
        if (t < 0) continue;
        if (inizio < 0) inizio = t;
        if (riga.find("render per canale: ") != std::string::npos) pool = t;
        if (riga.find("fine ch") != std::string::npos) fineRender = t;
        if (riga.find("il file audio viene creato: nel mix") != std::string::npos) mix = t;
        if (riga.find("file creato") != std::string::npos) fine = t;
    }
    TFasi f;
    if (inizio >= 0 && pool >= 0) f.Preparazione = pool - inizio;
    if (pool >= 0 && fineRender >= 0) f.Render = fineRender - pool;
    if (fineRender >= 0 && mix >= 0) f.Bilanciamento = mix - fineRender;
    if (mix >= 0 && fine >= 0) f.Mix = fine - mix;
    return f;
}

// Argument 0: the stem balancing off (the render kit alone); 1: the default settings.
void BM_Motore1ControStradaSemplice(benchmark::State& stato) {
    const bool bilancia = stato.range(0) != 0;
    if (!fs::exists(kSoundFont)) {
        stato.SkipWithError("SoundFont missing");
        return;
    }
    const fs::path casa = CasaTemporanea("bench_crea_file_m1");
    if (casa.empty()) {
        stato.SkipWithError("no temporary home");
        return;
    }
    ReimpostaStati();
    ImpostaPercorsoArchivio(PercorsoIniPrincipale());
    if (!bilancia) {
        fs::create_directories(fs::path(PercorsoIniPrincipale()).parent_path());
        std::ofstream(PercorsoIniPrincipale()) << "[Opzioni]\nBilanciaVolumi=0\n";
    }
    const std::string midi = (casa / "canzone.mid").string();
    if (!platform::ScriviFileBinario(midi, CanzoneDelBanco()) || fs::file_size(midi) == 0) {
        stato.SkipWithError("song unreadable (TOBRISA_BENCH_SONG)");
        return;
    }
    DialoghiFinti dialoghi;
    TStatoJobBrevinto job;
    TControlliCreaFile controlli;
    controlli.TestoMidi = midi;
    controlli.TestoSf2 = kSoundFont;
    controlli.Motore = 1;
    TFinestraCreaFile finestra;
    finestra.PercorsoIni = PercorsoIniPrincipale();
    // The mixer's own timing summary closes the job's message; the last one is shown.
    std::string tempiMixer;
    finestra.FineExport = [&tempiMixer](const std::string& messaggio, const std::string&, const std::string&) {
        const size_t tempo = messaggio.find("Tempo fase finale: ");
        tempiMixer = tempo == std::string::npos ? "" : messaggio.substr(tempo, messaggio.find('\n', tempo) - tempo);
    };

    double nostro = 0, semplice = 0;
    TFasi fasi;
    for (auto _ : stato) {
        // A fresh song folder each time, so no overwrite question comes up.
        fs::remove_all(CartellaFilesDelMidi(midi));
        const auto inizio = std::chrono::steady_clock::now();
        const TEsitoCreaFile esito = CreaFileAudio(job, controlli, finestra);
        nostro += Secondi(inizio);
        if (esito != TEsitoCreaFile::Completato || !fs::exists(NomeUscitaCreaFile(midi, 0))) {
            stato.SkipWithError(dialoghi.Chiamate.empty() ? "job failed" : dialoghi.Chiamate.back().Testo.c_str());
            break;
        }
        const TFasi f = FasiDalLog(CartellaFilesDelMidi(midi) + "canzone_log_diagnosi.txt");
        ConservaProdotti(bilancia ? "motore1_predefinito" : "motore1_senza_bilanciamento",
                         CartellaFilesDelMidi(midi) + "canzone_log_diagnosi.txt", NomeUscitaCreaFile(midi, 0));
        fasi.Preparazione += f.Preparazione;
        fasi.Render += f.Render;
        fasi.Bilanciamento += f.Bilanciamento;
        fasi.Mix += f.Mix;
        if (!CronometraStradaSemplice(stato, casa, midi, semplice)) break;
    }
    ContatoriRapporto(stato, nostro, semplice);
    const double n = static_cast<double>(stato.iterations());
    if (n > 0) {
        stato.counters["preparazione_s"] = fasi.Preparazione / n;
        stato.counters["render_s"] = fasi.Render / n;
        stato.counters["bilanciamento_s"] = fasi.Bilanciamento / n;
        stato.counters["mix_s"] = fasi.Mix / n;
    }
    stato.SetLabel(std::to_string(static_cast<int>(DurataMidiSecondi(midi) + 0.5)) + " s di brano; " + tempiMixer);
    ConservaLogDelBanco(CartellaFilesDelMidi(midi) + "canzone_log_diagnosi.txt");
    ReimpostaStati();
    fs::remove_all(casa);
}
BENCHMARK(BM_Motore1ControStradaSemplice)->ArgName("bilanciamento")->Arg(0)->Arg(1)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
