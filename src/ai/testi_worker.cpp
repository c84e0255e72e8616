#include "ai/testi_worker.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "ai/corsa_programma.h"
#include "ai/inventa_worker.h"
#include "platform/cartella_temp.h"
#include "platform/chiamata_gui.h"
#include "platform/file_semplici.h"
#include "platform/sostituzione_sicura.h"
#include "services/lingua_avvio.h"
#include "services/sidecar.h"
#include "platform/corpo_protetto.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxUscita = 3000;



}  // namespace

TTestiWorker::TTestiWorker(TRicevitoreTesti ricevitore, std::string python, std::string cartellaHelper,
                           std::string audio, std::string voce, std::string json, std::string lingua,
                           std::string cartellaModelli)
    : ricevitore_(std::move(ricevitore)),
      python_(std::move(python)),
      helper_(std::move(cartellaHelper)),
      audio_(std::move(audio)),
      voce_(std::move(voce)),
      json_(std::move(json)),
      lingua_(std::move(lingua)),
      modelli_(std::move(cartellaModelli)) {}

TTestiWorker::~TTestiWorker() {
    Termina();
    Attendi();
}

void TTestiWorker::Avvia() { filo_ = std::thread(platform::CorpoProtetto("lavoro dei testi", [this] { Execute(); })); }

void TTestiWorker::Attendi() {
    if (filo_.joinable()) filo_.join();
}

void TTestiWorker::NotificaProgresso() {
    platform::EseguiSulThreadGUI([this] {
        if (ricevitore_.ProgressoWorker) ricevitore_.ProgressoWorker(FProgresso, FFase);
    });
}

bool TTestiWorker::Esegui(const std::string& programma, const std::vector<std::string>& argomenti, int32_t inizio,
                          int32_t fine, std::string& uscita) {
    TOpzioniCorsa opzioni;
    opzioni.PerBlocco = [&](std::string_view blocco) {
        uscita.append(blocco);
        TieniCoda(uscita, kMaxUscita);
        const int32_t p = PercentualeDaRiga(blocco);
        if (p < 0) return;
        const int32_t totale = inizio + (fine - inizio) * p / 100;
        if (totale == FProgresso) return;
        FProgresso = totale;
        NotificaProgresso();
    };
    opzioni.DopoAvvio = [&] {
        FProgresso = inizio;
        NotificaProgresso();
    };
    const TEsitoCorsa esito = EseguiABlocchi(programma, argomenti, fermati_, opzioni);
    if (esito.Annullato) {
        FAnnullato = true;
        return false;
    }
    if (esito.Codice != 0) throw ErroreCodiceUscita(esito.Codice, uscita);
    FProgresso = fine;
    NotificaProgresso();
    return true;
}

void TTestiWorker::Execute() {
    std::string lavoro;
    try {
        // Demucs writes into a fresh folder of the private temporary folder, never beside the
        // user's files, so removing it afterwards can touch nothing else.
        lavoro = platform::NuovaCartellaTemporanea("zor_testi_");
        Passi(lavoro);
    } catch (const std::exception& e) {
        FErrore = e.what();
    }
    std::error_code ec;
    if (!lavoro.empty()) fs::remove_all(lavoro, ec);
    platform::EseguiSulThreadGUI([this] {
        if (ricevitore_.FineWorker) ricevitore_.FineWorker(FErrore.empty() && !FAnnullato, FAnnullato, FErrore);
    });
}

void TTestiWorker::Passi(const std::string& lavoro) {
    std::error_code ec;
    fs::create_directories(fs::path(voce_).parent_path(), ec);
    if (!fs::is_directory(fs::path(voce_).parent_path(), ec)) throw std::runtime_error("Impossibile creare la cartella di lavoro.");
    std::string uscita;
    int32_t primo = 0;
    if (!platform::Esiste(voce_)) {
        FFase = TestoLingua("Separazione della voce", "Separating the vocals");
        std::string cartella = lavoro;
        cartella.pop_back();
        if (!Esegui(python_, {"-m", "demucs.separate", "-n", "htdemucs", "--two-stems=vocals", "-d", "cpu", "-o", cartella, audio_},
                    0, 50, uscita))
            return;
        const std::string voci = lavoro + "htdemucs/" + BaseNomeMidi(audio_) + "/vocals.wav";
        if (!platform::Esiste(voci)) throw std::runtime_error("Demucs ha finito ma non ha creato la voce.");
        std::string messaggio;
        if (!platform::SostituisciFileConFile(voce_, voci, messaggio)) throw std::runtime_error("Impossibile salvare la voce separata.");
        primo = 50;
    }
    FFase = TestoLingua("Trascrizione (la prima volta scarica il modello, circa 500 MB)",
                  "Transcribing (the first time it downloads the model, about 500 MB)");
    uscita.clear();
    // The new transcription replaces the earlier one only once it is complete, so a failed
    // or stopped run keeps what the editor had.
    const std::string nuovo = lavoro + "testo.json";
    if (!Esegui(python_, {helper_ + "zor_trascrivi.py", voce_, "-o", nuovo, "--lang", lingua_, "--models-dir", modelli_},
                primo, 100, uscita))
        return;
    if (!platform::Esiste(nuovo)) throw std::runtime_error("La trascrizione non ha prodotto il risultato.");
    std::string messaggio;
    if (!platform::SostituisciFileConFile(json_, nuovo, messaggio)) throw std::runtime_error(messaggio);
}
