// The AI engine's upkeep from the "Inventa da audio" window: the start-up look at the model
// weights, their download or repair, and the offer to install the engine.
#include <QLabel>
#include <QProgressBar>

#include "ai/decisione_inventa.h"
#include "ai/lavori_motore_ia.h"
#include "ai/motore_ia.h"
#include "ai/qt/controlli_inventa.h"
#include "ai/qt/inventa_audio.h"
#include "ai/qt/stato_inventa.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "services/distribuzione.h"
#include "services/lingua_avvio.h"

namespace {

// Says on the status line that the installed engine composes nothing.
void StatoSenzaModello(QLabel* stato) {
    stato->setText(QL("Nessun modello di generazione installato: la base è l'ingresso rimodellato.",
                      "No generation model installed: the backing is the input re-shaped."));
}

// With no weights server set, says on the status line where a model's missing files go by
// hand and answers true: nothing is to be downloaded.
bool PesiSoloAMano(QLabel* stato, const std::string& modello) {
    // An empty text means the download can go ahead; otherwise the text itself is the instruction
    // to show.
    const std::string testo = TestoPesiSoloAMano(MotoreInventaInstallato(), modello);
    if (testo.empty()) return false;
    stato->setText(Q(testo));
    return true;
}

}  // namespace

// Says nothing when the window is busy or hidden or the engine is absent, so opening the window
// does not by itself bring up the installation offer. The argument is not used.
void TFormInventaAudio::ControllaPesiAvvio(int) {
    if (FOccupato || !isVisible() || !RuntimePronto()) return;
    // Tested before the weights: an engine without a generation model would otherwise be led into
    // a download it has no use for.
    if (MotoreSenzaModello()) {
        StatoSenzaModello(GruppoStato->FStatus);
        return;
    }
    // The model follows total memory, not the memory free at the moment, so other programs' load
    // does not change the choice. Just "MISSING" leads on, and ScaricaRiparaPesi still asks before
    // downloading.
    if (StatoPesi(ModelloPerMemoriaTotale(SondaMemoria(true))) == "MISSING") ScaricaRiparaPesi();
}

// The checks run from the most basic need upwards: engine, helper, generation model, weights
// source. Each one that fails leaves its own message or offer and returns before the window is
// marked busy.
void TFormInventaAudio::ScaricaRiparaPesi() {
    if (FOccupato) return;
    if (!RuntimePronto()) {
        ProponiInstallazioneMotore();
        return;
    }
    // This call looks just for the "NOHELPER" answer. Whether weights are missing is not judged
    // here, since a repair may also be wanted for files that are present.
    if (StatoPesi("medium") == "NOHELPER") {
        GruppoStato->FStatus->setText(Q(TestoSenzaHelper()));
        return;
    }
    if (MotoreSenzaModello()) {
        StatoSenzaModello(GruppoStato->FStatus);
        return;
    }
    // Chosen the same way as in ControllaPesiAvvio, so the model found missing at start-up is the
    // one downloaded.
    const std::string modello = ModelloPerMemoriaTotale(SondaMemoria(true));
    // Comes before the question, so the user is not asked to agree to a download that has no
    // server to come from.
    if (PesiSoloAMano(GruppoStato->FStatus, modello)) return;
    const std::string misura = MisuraPesi(modello);
    const bool si = platform::DialoghiAttivi().Messaggio(
                        TestoLingua("Scarica / ripara modelli IA", "Download / repair AI models"),
                        TestoLingua("Controllo i file del modello IA e scarico o ripristino quelli mancanti o "
                                    "danneggiati (fino a circa ",
                                    "I will check the AI model files and download or restore the missing or damaged "
                                    "ones (up to about ") +
                            misura +
                            TestoLingua(" GB; i download interrotti riprendono da dove erano arrivati). Servono "
                                        "internet e spazio sul disco. Procedere?",
                                        " GB; interrupted downloads resume where they stopped). Internet and disk "
                                        "space are needed. Proceed?"),
                        platform::TipoMessaggio::tmConferma,
                        platform::PulsantiMessaggio::pmSiNo) == platform::RispostaMessaggio::rmSi;
    // A refusal leaves the progress bar, the status line and the buttons as they were, because the
    // window's state changes below this point.
    if (!si) return;
    // From here until FinePesi the other jobs are refused. The buttons are refreshed after the
    // flag is set, so that they follow the busy state.
    FOccupato = true;
    GruppoStato->FAvanzamento->setValue(0);
    Stato("Controllo dei modelli IA...", "Checking the AI models...");
    AggiornaPulsanti();
    TRicevitorePesi ricevitore;
    ricevitore.ProgressoPesi = [this](int32_t percento) { ProgressoPesi(percento); };
    ricevitore.FinePesi = [this](bool ok, bool annullato, const std::string& messaggio) {
        FinePesi(ok, annullato, messaggio);
    };
    // The worker receives the same model whose size was quoted in the question. It is stored
    // before Avvia, so that Annulla and FinePesi find it in FWorkerPesi.
    FWorkerPesi = std::make_unique<TScaricaPesiWorker>(std::move(ricevitore), PercorsoPythonSa3(), CartellaHelper(),
                                                       CartellaDatiIA(), modello, LeggiDistribuzione().IndirizzoPesi);
    FWorkerPesi->Avvia();
}

void TFormInventaAudio::ProgressoPesi(int32_t percento) {
    GruppoStato->FAvanzamento->setValue(percento);
    GruppoStato->FStatus->setText(Q(
        TestoLingua("Download dei modelli IA... ", "Downloading the AI models... ") + std::to_string(percento) + "%\n" +
        TestoLingua("Se la rete cade riprende da solo; puoi annullare e riprendere pi\xC3\xB9 tardi.",
                    "If the connection drops it resumes by itself; you can cancel and resume later.")));
}

// Closes the download in the same order as FineWorker: hand the worker to LiberaDopo, clear the
// busy flag, show the outcome, refresh the buttons. Refreshing before the flag is cleared would
// show the buttons of a busy window.
void TFormInventaAudio::FinePesi(bool ok, bool annullato, const std::string& messaggio) {
    LiberaDopo(std::move(FWorkerPesi));
    FOccupato = false;
    if (ok) {
        GruppoStato->FAvanzamento->setValue(100);
        Stato("Modelli IA pronti e verificati.", "AI models ready and verified.");
    } else {
        // The bar returns to zero after a cancel too, although the partial files stay on disk; the
        // message tells the user that the download can be resumed.
        GruppoStato->FAvanzamento->setValue(0);
        if (annullato) {
            Stato("Download annullato: i file parziali restano, si pu\xC3\xB2 riprendere.",
                  "Download cancelled: partial files are kept, you can resume.");
        } else {
            GruppoStato->FStatus->setText(QL("Download dei modelli IA non riuscito.", "AI model download failed.") +
                                          "\n" + Q(messaggio));
        }
    }
    AggiornaPulsanti();
}

// Reached from the lyrics editor, from a run's decision and from the weights download when the
// engine is absent. It does not remember which one asked, so the user repeats that action after
// the installation.
void TFormInventaAudio::ProponiInstallazioneMotore() {
    // The name is appended directly, so CartellaHelper has to return a path ending in its
    // separator.
    const std::string script = CartellaHelper() + "installa_motore_macos.sh";
    // Without the script there is nothing to offer, so a status message takes the place of the
    // question.
    if (!platform::FileEsiste(script)) {
        Stato("Il motore IA non \xC3\xA8 ancora installato su questo computer. L\xE2\x80\x99installazione guidata non "
              "\xC3\xA8 disponibile in questa versione: controlla nella pagina di download se c\xE2\x80\x99\xC3\xA8 una "
              "versione pi\xC3\xB9 recente.",
              "The AI engine is not installed on this computer yet. Guided installation is not available in this "
              "version: check the download page for a newer version.");
        return;
    }
    if (platform::DialoghiAttivi().Messaggio(
            TestoLingua("Motore IA", "AI engine"),
            TestoLingua("Il motore IA non \xC3\xA8 ancora installato su questo computer. Installarlo ora? Servono una "
                        "connessione internet e circa 6 GB di spazio; l\xE2\x80\x99operazione richiede 10-20 minuti e si "
                        "pu\xC3\xB2 annullare e riprendere.",
                        "The AI engine is not installed on this computer yet. Install it now? An internet connection "
                        "and about 6 GB of disk space are needed; it takes 10-20 minutes and can be cancelled and "
                        "resumed."),
            platform::TipoMessaggio::tmConferma,
            platform::PulsantiMessaggio::pmSiNo) == platform::RispostaMessaggio::rmSi)
        AvviaInstallazioneMotore(script);
}

// Has no busy check of its own: the caller must make sure that no other job is running, because
// the flag and the progress bar are taken over at once.
void TFormInventaAudio::AvviaInstallazioneMotore(const std::string& script) {
    FOccupato = true;
    GruppoStato->FAvanzamento->setValue(0);
    Stato("Installazione del motore IA...", "Installing the AI engine...");
    AggiornaPulsanti();
    TRicevitoreMotore ricevitore;
    ricevitore.ProgressoInstallazione = [this](int32_t percento, const std::string& passo) {
        ProgressoInstallazione(percento, passo);
    };
    ricevitore.FineInstallazione = [this](bool ok, bool annullato, const std::string& messaggio) {
        FineInstallazione(ok, annullato, messaggio);
    };
    // The worker gets the script already found by ProponiInstallazioneMotore, together with the
    // Python path that the lyrics and weights jobs also use.
    FWorkerMotore = std::make_unique<TInstallaMotoreWorker>(std::move(ricevitore), script, PercorsoPythonSa3());
    FWorkerMotore->Avvia();
}

void TFormInventaAudio::ProgressoInstallazione(int32_t percento, const std::string& passo) {
    // The step's name goes into the text and the percentage just to the bar, unlike the weights
    // download, which shows the figure in both.
    GruppoStato->FAvanzamento->setValue(percento);
    GruppoStato->FStatus->setText(Q(TestoLingua("Installazione del motore IA: ", "Installing the AI engine: ") + passo +
                                    "\n" +
                                    TestoLingua("Pu\xC3\xB2 richiedere 10-20 minuti.", "It can take 10-20 minutes.")));
}

void TFormInventaAudio::FineInstallazione(bool ok, bool annullato, const std::string& messaggio) {
    LiberaDopo(std::move(FWorkerMotore));
    FOccupato = false;
    // The script's success is not enough: the runtime must also be found ready. If it is not, the
    // outcome is shown as a failure with the worker's message, and the user is not told to start
    // generating.
    if (ok && RuntimePronto()) {
        GruppoStato->FAvanzamento->setValue(100);
        Stato("Motore IA installato. Ora puoi scegliere un brano e generare.",
              "AI engine installed. You can now choose a song and generate.");
    } else {
        GruppoStato->FAvanzamento->setValue(0);
        // Looked at after success has been ruled out, so a cancelled installation gets its own
        // text and not the failure message.
        if (annullato) {
            Stato("Installazione annullata: si pu\xC3\xB2 riprendere pi\xC3\xB9 tardi.",
                  "Installation cancelled: you can resume later.");
        } else {
            GruppoStato->FStatus->setText(
                QL("Installazione del motore IA non riuscita.", "AI engine installation failed.") + "\n" +
                Q(messaggio));
        }
    }
    // Runs for each outcome, once FOccupato is false, so the controls come back after a failure or
    // a cancel as well.
    AggiornaPulsanti();
}
