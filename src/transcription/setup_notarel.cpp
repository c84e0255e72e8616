#include "transcription/setup_notarel.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <vector>

#include "lyrics/testo_base.h"
#include "platform/cartella_temp.h"
#include "platform/chiamata_gui.h"
#include "platform/file_semplici.h"
#include "platform/processo.h"
#include "platform/testo_ascii.h"
#include "transcription/runtime_notarel.h"

const char* const kProgrammaControlloModelli =
    "import math, os, struct, subprocess, sys, tempfile, wave\n"
    "exe = sys.argv[1]\n"
    "d = tempfile.mkdtemp(prefix=\"zor_modelli_\")\n"
    "w = os.path.join(d, \"tono.wav\")\n"
    "f = wave.open(w, \"wb\"); f.setnchannels(1); f.setsampwidth(2); f.setframerate(16000)\n"
    "f.writeframes(b\"\".join(struct.pack(\"<h\", int(8000 * math.sin(2 * math.pi * 440 * i / 16000))) "
    "for i in range(48000))); f.close()\n"
    "print(\"ZOR_SETUP: Controllo dei modelli di Notarel (la prima volta li scarica)...\", flush=True)\n"
    "p = subprocess.Popen([exe, w, \"-o\", os.path.join(d, \"out\")], stdout=subprocess.PIPE, "
    "stderr=subprocess.STDOUT, text=True, bufsize=1)\n"
    "for r in p.stdout:\n"
    "    r = r.strip()\n"
    "    if r: print(r, flush=True)\n"
    "p.wait()\n"
    "import shutil; shutil.rmtree(d, ignore_errors=True)\n"
    "sys.exit(p.returncode)\n";

namespace {

constexpr const char* kPrefissoStato = "ZOR_SETUP:";
constexpr int kPausaMs = 100;

// The model-check program under a name nobody else holds: created exclusively inside the
// private temporary folder, so no planted file or link is ever written through.
class ProgrammaControllo {
public:
    ProgrammaControllo() {
        std::string modello = platform::CartellaTemporanea() + "zor_modelli_notarel_XXXXXX.py";
        const int fd = ::mkstemps(modello.data(), 3);
        if (fd < 0) throw std::runtime_error("Impossibile creare il programma di controllo dei modelli.");
        percorso_ = modello;
        const std::string_view testo(kProgrammaControlloModelli);
        const bool scritto = ::write(fd, testo.data(), testo.size()) == static_cast<ssize_t>(testo.size());
        if (::close(fd) != 0 || !scritto) {
            throw std::runtime_error("Impossibile scrivere il programma di controllo dei modelli: " + percorso_);
        }
    }
    ~ProgrammaControllo() { platform::Elimina(percorso_); }
    ProgrammaControllo(const ProgrammaControllo&) = delete;
    ProgrammaControllo& operator=(const ProgrammaControllo&) = delete;
    const std::string& Percorso() const { return percorso_; }

private:
    std::string percorso_;
};

void AggiungiSenzaCR(std::string& pendente, std::string_view blocco) {
    for (const char c : blocco) pendente += c == '\r' ? '\n' : c;
}

}  // namespace

void TNotarelSetupWorker::Execute() {
    FSuccesso = false;
    FAnnullato = false;
    FMessaggio.clear();
    FLog.clear();
    try {
        Esegui();
    } catch (const std::exception& e) {
        FSuccesso = false;
        FMessaggio = e.what();
    }
    NotificaFine();
}

void TNotarelSetupWorker::Esegui() {
    std::string programma;
    std::vector<std::string> argomenti;
    std::optional<ProgrammaControllo> controllo;
    if (FSoloModelli) {
        controllo.emplace();
        programma = PercorsoPythonNotarel();
        argomenti = {controllo->Percorso(), PercorsoNotarel()};
    } else {
        const TScriptInstallazioneNotarel& script = FScriptInstallazione;
        if (!script.Presenti()) {
            throw std::runtime_error("Il pacchetto di installazione di Notarel non è presente nell’app.");
        }
        programma = "/bin/bash";
        argomenti = {script.Bootstrap, script.Installa};
    }

    std::string pendente;
    platform::OpzioniProcesso opzioni;
    opzioni.suBlocco = [&](platform::Flusso, std::string_view blocco) {
        AggiungiSenzaCR(pendente, blocco);
        ElaboraRigheSetup(pendente);
    };
    platform::Processo processo;
    if (!processo.Avvia(programma, argomenti, opzioni)) throw std::runtime_error(processo.Errore());
    while (processo.InEsecuzione()) {
        if (Terminated()) {
            FAnnullato = true;
            processo.Ferma();
            return;
        }
        processo.LeggiUscita(kPausaMs);
    }
    pendente += '\n';
    ElaboraRigheSetup(pendente);
    const int codice = processo.CodiceUscita();
    FSuccesso = codice == 0 && NotarelInstallato();
    if (!FSuccesso) FMessaggio = "Installazione non riuscita (codice " + std::to_string(codice) + ").";
}

void TNotarelSetupWorker::ElaboraRigheSetup(std::string& pendente) {
    size_t inizio = 0;
    for (size_t lf; (lf = pendente.find('\n', inizio)) != std::string::npos; inizio = lf + 1) {
        const std::string riga = Rifilato(std::string_view(pendente).substr(inizio, lf - inizio));
        if (riga.empty()) continue;
        FLog += riga + '\n';
        if (FLog.size() > kMaxLog) FLog.erase(0, FLog.size() - kMaxLog);
        const std::string_view prefisso(kPrefissoStato);
        const std::string stato =
            riga.compare(0, prefisso.size(), prefisso) == 0 ? Rifilato(std::string_view(riga).substr(prefisso.size())) : riga;
        FStato = stato.substr(0, kMaxStato);
        NotificaProgresso();
    }
    pendente.erase(0, inizio);
}

void TNotarelSetupWorker::NotificaProgresso() {
    if (FModulo) platform::EseguiSulThreadGUI([this] { FModulo->SetupNotarelProgresso(FStato); });
}

void TNotarelSetupWorker::NotificaFine() {
    if (FModulo) platform::EseguiSulThreadGUI([this] { FModulo->SetupNotarelTerminato(*this); });
}
