// "Crea File Audio" as a new user meets it: a fresh home, the default General MIDI bank and the
// song's rule proposal accepted, then the first run of the job and a second run of the same
// song, each side by side with the plain road (one fluidsynth render of the whole song and an
// ffmpeg MP3 encode). A first run pays for what the program learns about a bank the first time
// it meets it, so each pair of runs goes on in a program of its own: this benchmark starts
// itself with "--corsa HOME SONG", which answers the proposal as the window does when the song
// is opened, then runs the job twice (as two clicks) and prints the seconds of each run.
// The songs: the files named in TOBRISA_BENCH_SONGS (separated by ":"), else three real songs
// of the test data; TOBRISA_BENCH_PAUSA: seconds between opening the song and the first click
// (none when unset). Counters: seconds of each road, the ratios to the plain road, and
// mp3_uguali, 1 when the two runs made byte-identical MP3s in every round.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/midi_taglio.h"
#include "pipeline/crea_file_audio.h"
#include "pipeline/dialoghi_proposte.h"
#include "pipeline/intonazione_render.h"
#include "pipeline/opzioni_brano.h"
#include "pipeline/proposte_brano.h"
#include "platform/file_binario.h"
#include "services/cartelle.h"
#include "services/sidecar.h"
#include "support/dialoghi_finti.h"

#include "strada_semplice.h"

namespace {

namespace fs = std::filesystem;
using namespace strada_semplice;

const std::string kBancoDefault = "/usr/share/sounds/sf2/default-GM.sf2";

// The proposal dialog answered with Accept.
class ProposteAccettate final : public DialoghiProposte {
public:
    ProposteAccettate() { ImpostaDialoghiProposte(this); }
    ~ProposteAccettate() override { ImpostaDialoghiProposte(nullptr); }
    bool RegoleBrano(const std::vector<std::string>&) override { return true; }
    std::string RegolePreascolto(const std::vector<TVoceRegolaPreascolto>&) override { return ""; }
};

// The child's side: the job twice on a song copied into the given home. Prints "secondi A B U"
// (the two runs, and 1 when their MP3s are the same bytes) or "errore TEXT".
int CorsaFiglia(const fs::path& casa, const std::string& sorgente) {
    setenv("HOME", casa.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    fs::create_directories(casa / "Music");
    const std::string midi = (casa / "Music" / fs::path(sorgente).filename()).string();
    std::error_code ec;
    fs::copy_file(sorgente, midi, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::printf("errore copia del brano\n");
        return 1;
    }
    ReimpostaStati();
    ImpostaPercorsoArchivio(PercorsoIniPrincipale());
    DialoghiFinti dialoghi;
    ProposteAccettate proposte;
    // What the window does when the song is opened: the first check's probes go ahead, the
    // proposal comes up.
    AnticipaSondeBranoAperto(midi, kBancoDefault, PercorsoIniPrincipale(), 0);
    ImpostaOpzioniBranoDefault(midi);
    TFinestraProposte finestraProposte;
    finestraProposte.Visibile = true;
    finestraProposte.TestoMidi = midi;
    finestraProposte.PercorsoIni = PercorsoIniPrincipale();
    finestraProposte.Motore = 0;
    ProponiRegoleBrano(false, finestraProposte);

    // The proposal is answered when the song is opened: the first run starts at the click,
    // TOBRISA_BENCH_PAUSA seconds later (0 when unset: a click at once).
    const char* pausa = std::getenv("TOBRISA_BENCH_PAUSA");
    if (pausa != nullptr) std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(pausa)));
    const auto inizio = std::chrono::steady_clock::now();
    TStatoJobBrevinto job;
    const TCreaFileBench lavoro = CreaFileBench(midi, kBancoDefault, 0);
    double secondi[2] = {0, 0};
    std::vector<uint8_t> mp3[2];
    for (double& s : secondi) {
        // The product of the first run is removed, so no overwrite question comes up.
        fs::remove(NomeUscitaCreaFile(midi, 0), ec);
        const TEsitoCreaFile esito = CreaFileAudio(job, lavoro.Controlli, lavoro.Finestra);
        s = Secondi(inizio);
        if (esito != TEsitoCreaFile::Completato || !fs::exists(NomeUscitaCreaFile(midi, 0))) {
            std::printf("errore %s\n", dialoghi.Chiamate.empty() ? "job failed" : dialoghi.Chiamate.back().Testo.c_str());
            return 1;
        }
        platform::LeggiFileBinario(NomeUscitaCreaFile(midi, 0), mp3[&s - secondi]);
        ConservaProdotti(fs::path(midi).stem().string() + (&s == secondi ? "_prima" : "_seconda"),
                         CartellaFilesDelMidi(midi) + fs::path(midi).stem().string() + "_log_diagnosi.txt",
                         NomeUscitaCreaFile(midi, 0));
    }
    std::printf("secondi %.3f %.3f %d\n", secondi[0], secondi[1] - secondi[0], mp3[0] == mp3[1] ? 1 : 0);
    return 0;
}

std::vector<std::string> Canzoni() {
    std::vector<std::string> canzoni;
    const char* elenco = std::getenv("TOBRISA_BENCH_SONGS");
    if (elenco != nullptr && *elenco != '\0') {
        std::stringstream testo(elenco);
        for (std::string voce; std::getline(testo, voce, ':');)
            if (!voce.empty()) canzoni.push_back(voce);
        return canzoni;
    }
    const std::string cartella = TOBRISA_TESTDATA "/midifile/sounds/";
    return {cartella + "Avgvst/Rift.mid", cartella + "Avgvst/Plateau.mid", cartella + "Avgvst/Fable.mid"};
}

// Runs this program as a child on the song; false with the reason when it did not end well.
bool Figlia(const fs::path& casa, const std::string& canzone, double& prima, double& seconda, bool& uguali,
            std::string& errore) {
    platform::OpzioniProcesso opzioni;
    const platform::RisultatoProgramma r =
        platform::EseguiProgramma(fs::read_symlink("/proc/self/exe").string(), {"--corsa", casa.string(), canzone},
                                  opzioni);
    const size_t riga = r.uscita.rfind("secondi ");
    std::istringstream uscita(riga == std::string::npos ? "" : r.uscita.substr(riga + 8));
    int stessi = 0;
    if (Riuscito(r) && (uscita >> prima >> seconda >> stessi)) {
        uguali = stessi == 1;
        return true;
    }
    errore = r.uscita.empty() ? "child failed" : r.uscita;
    return false;
}

void BM_PrimaCorsaBancoDefault(benchmark::State& stato, const std::string& canzone) {
    if (!fs::exists(kBancoDefault) || !fs::exists(canzone)) {
        stato.SkipWithError("default SoundFont or song missing");
        return;
    }
    double prima = 0;
    double seconda = 0;
    double semplice = 0;
    bool tuttiUguali = true;
    for (auto _ : stato) {
        const fs::path casa = CasaTemporanea("bench_prima_corsa");
        double p = 0;
        double s = 0;
        bool uguali = false;
        std::string errore;
        const bool ok = Figlia(casa, canzone, p, s, uguali, errore);
        tuttiUguali = tuttiUguali && uguali;
        if (ok) {
            prima += p;
            seconda += s;
        } else {
            stato.SkipWithError(errore.c_str());
        }
        // The plain road twice, once for each run of the job, in the same round.
        const std::string midi = (casa / "Music" / fs::path(canzone).filename()).string();
        const auto inizio = std::chrono::steady_clock::now();
        const bool semplici = ok && StradaSemplice(casa, midi, kBancoDefault) && StradaSemplice(casa, midi, kBancoDefault);
        semplice += Secondi(inizio) / 2;
        fs::remove_all(casa);
        if (!ok) break;
        if (!semplici) {
            stato.SkipWithError("fluidsynth or ffmpeg failed");
            break;
        }
    }
    const double n = static_cast<double>(stato.iterations());
    if (n <= 0 || semplice <= 0) return;
    stato.counters["prima_s"] = prima / n;
    stato.counters["seconda_s"] = seconda / n;
    stato.counters["semplice_s"] = semplice / n;
    stato.counters["prima/semplice"] = prima / semplice;
    stato.counters["seconda/semplice"] = seconda / semplice;
    stato.counters["mp3_uguali"] = tuttiUguali ? 1 : 0;
    stato.SetLabel(std::to_string(static_cast<int>(DurataMidiSecondi(canzone) + 0.5)) + " s di brano");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--corsa") return CorsaFiglia(argv[2], argv[3]);
    for (const std::string& canzone : Canzoni())
        benchmark::RegisterBenchmark(("BM_PrimaCorsaBancoDefault/" + fs::path(canzone).stem().string()).c_str(),
                                     BM_PrimaCorsaBancoDefault, canzone)
            ->Iterations(1)
            ->Repetitions(3)
            ->UseRealTime()
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
