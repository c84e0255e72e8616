// The runs of the "Inventa da audio" window: the checks and questions before a generation or
// a vocal-free backing, the pipeline worker's progress and end, and the cancel.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include "ai/inventa_worker.h"
#include "ai/lavori_motore_ia.h"
#include "ai/motore_ia.h"
#include "ai/qt/controlli_inventa.h"
#include "ai/qt/inventa_audio.h"
#include "ai/separazione_ia.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/testo_ascii.h"
#include "services/distribuzione.h"
#include "services/sidecar.h"
#include "services/lingua_avvio.h"

namespace {

using platform::RispostaMessaggio;

RispostaMessaggio Chiedi(const std::string& titolo, const std::string& testo, platform::TipoMessaggio tipo,
                         platform::PulsantiMessaggio pulsanti) {
    return platform::DialoghiAttivi().Messaggio(titolo, testo, tipo, pulsanti);
}

std::string Decimale(double valore) { return platform::FormatFloat("0.0", valore); }

// "1 min", "1 h 2 min" of whole seconds.
std::string OreMinuti(int64_t secondi) {
    if (secondi < 3600) return std::to_string(secondi / 60) + " min";
    return std::to_string(secondi / 3600) + " h " + std::to_string((secondi % 3600) / 60) + " min";
}

}  // namespace

bool TFormInventaAudio::ControllaAudio() {
    const std::string ingresso = Rifilato(FAudioPath->text().toStdString());
    if (ingresso.empty() || !platform::FileEsiste(ingresso)) {
        Stato("Scegli prima un file audio valido.", "Choose a valid audio file first.");
        return false;
    }
    if (Rifilato(FOutputPath->text().toStdString()).empty()) {
        Stato("Indica il file audio di destinazione.", "Enter the destination audio file.");
        return false;
    }
    return true;
}

std::string TFormInventaAudio::CodiceLingua() const {
    static const char* const kCodici[] = {"auto", "it", "en", "es", "fr"};
    const int indice = FLinguaTesto->currentIndex();
    return indice >= 0 && indice <= 4 ? kCodici[indice] : "auto";
}

// Asks the separation which way it will take. The centre cancel takes out everything mixed in
// the middle, so the user hears it before the run and may stop there; the status names the
// way the run takes. False when the user stops.
bool TFormInventaAudio::ConfermaSeparazione() {
    const TSceltaSeparazione scelta = SceltaSeparazione(PercorsoPythonSa3());
    if (scelta.Centro) {
        const std::string perche = scelta.Perche.empty() ? "" : " (" + scelta.Perche + ")";
        if (Chiedi(TestoLingua("Separazione della voce", "Vocal separation"),
                   TestoLingua("Demucs non pu\xC3\xB2 essere usato su questo computer",
                               "Demucs cannot be used on this computer") +
                       perche +
                       TestoLingua(": la voce sar\xC3\xA0 tolta con la cancellazione del centro, e la base perder\xC3\xA0 "
                                   "con lei ogni strumento mixato al centro (di solito basso, cassa e rullante). "
                                   "Continuare?",
                                   ": the vocals will be removed by the centre cancel, and the backing will lose with "
                                   "them every instrument mixed in the centre (usually bass, kick and snare). "
                                   "Continue?"),
                   platform::TipoMessaggio::tmAvviso, platform::PulsantiMessaggio::pmSiNo) != RispostaMessaggio::rmSi)
            return false;
    }
    const std::string nome = NomeSeparazione(scelta.Centro);
    FStatus->setText(QString::fromStdString(
        TestoLingua("Separazione della voce (" + nome + ")... 0%", "Separating the vocals (" + nome + ")... 0%")));
    return true;
}

void TFormInventaAudio::Genera() {
    if (FOccupato || !ControllaAudio()) return;
    if (!RuntimePronto()) {
        ProponiInstallazioneMotore();
        return;
    }
    if (!platform::FileEsiste(PercorsoSa3Exe())) {
        Stato("Il motore IA non \xC3\xA8 completo su questo computer (manca Stable Audio).",
              "The AI engine is incomplete on this computer (Stable Audio is missing).");
        return;
    }
    // An engine without a model re-shapes the input whatever the model's name: the memory
    // questions, which are about a model's needs, are not asked.
    const bool senzaModello = MotoreSenzaModello();
    std::string modello = senzaModello ? ModelloPerMemoria() : "medium";
    const double totale = SondaMemoria(true);
    if (!senzaModello && totale >= 0 && totale < 20) {
        const RispostaMessaggio risposta = Chiedi(
            TestoLingua("Memoria del computer", "Computer memory"),
            TestoLingua("Memoria del computer: circa ", "Computer memory: about ") + Decimale(totale) +
                TestoLingua(" GB. Il modello IA completo ne richiede almeno 20. S\xC3\xAC = usa il modello leggero "
                            "(qualit\xC3\xA0 un po' inferiore, funziona anche con poca memoria). No = prova lo stesso "
                            "con il modello completo (pu\xC3\xB2 rallentare molto o fallire).",
                            " GB. The full AI model needs at least 20. Yes = use the light model (slightly lower "
                            "quality, works with little memory). No = try the full model anyway (may be very slow "
                            "or fail)."),
            platform::TipoMessaggio::tmAvviso, platform::PulsantiMessaggio::pmSiNoAnnulla);
        if (risposta != RispostaMessaggio::rmSi && risposta != RispostaMessaggio::rmNo) return;
        if (risposta == RispostaMessaggio::rmSi) modello = "small-music";
    }
    const std::string stato = StatoPesi(modello);
    if (stato == "NOHELPER") {
        Stato("Mancano i file di supporto del motore IA (cartella tools/inventa).",
              "The AI engine support files are missing (tools/inventa folder).");
        return;
    }
    const bool pesiMancanti = stato == "MISSING";
    if (pesiMancanti && PesiSoloAMano(modello)) return;
    if (pesiMancanti) {
        const std::string misura = modello == "medium" ? "10,4" : "3,5";
        if (Chiedi(TestoLingua("Scaricamento del modello IA", "Downloading the AI model"),
                   TestoLingua("La prima volta serve scaricare il modello IA (circa ",
                               "The first time the AI model must be downloaded (about ") +
                       misura +
                       TestoLingua(" GB): servono una connessione internet e spazio sul disco. Scaricare ora?",
                                   " GB): an internet connection and disk space are needed. Download now?"),
                   platform::TipoMessaggio::tmConferma,
                   platform::PulsantiMessaggio::pmSiNo) != RispostaMessaggio::rmSi)
            return;
    }
    if (!senzaModello && modello == "medium") {
        const double libera = SondaMemoria(false);
        if (libera >= 0 && libera < 12 &&
            Chiedi(TestoLingua("Memoria libera bassa", "Low free memory"),
                   TestoLingua("Memoria libera: circa ", "Free memory: about ") + Decimale(libera) +
                       TestoLingua(" GB. Il modello IA ne usa circa 10 GB: il computer potrebbe rallentare molto o la "
                                   "generazione potrebbe fallire. Chiudi gli altri programmi, oppure continua a tuo "
                                   "rischio. Continuare?",
                                   " GB. The AI model uses about 10 GB: the computer may slow down a lot or the "
                                   "generation may fail. Close other programs, or continue at your own risk. "
                                   "Continue?"),
                   platform::TipoMessaggio::tmAvviso, platform::PulsantiMessaggio::pmSiNo) != RispostaMessaggio::rmSi)
            return;
    }
    if (!ConfermaSeparazione()) return;
    FermaAscolto();
    if (senzaModello) {
        FModelloUsato->setText(QL("Nessun modello di generazione installato: la base è l'ingresso rimodellato",
                                  "No generation model installed: the backing is the input re-shaped"));
    } else {
        FModelloUsato->setText(modello == "medium"
                                   ? QL("Modello IA in uso: completo (Medium)", "AI model in use: full (Medium)")
                                   : QL("Modello IA in uso: leggero (Small)", "AI model in use: light (Small)"));
    }
    if (!FAnteprima->isChecked()) NomeUscitaConStile();
    std::string destinazione = Rifilato(FOutputPath->text().toStdString());
    if (FAnteprima->isChecked()) {
        const size_t barra = destinazione.rfind('/');
        const size_t punto = destinazione.rfind('.');
        const bool conEstensione = punto != std::string::npos && (barra == std::string::npos || punto > barra);
        destinazione = conEstensione ? destinazione.substr(0, punto) + "_anteprima" + destinazione.substr(punto)
                                     : destinazione + "_anteprima";
    }
    FModoGenera = true;
    FAudioCorrente = Rifilato(FAudioPath->text().toStdString());
    FRisultatoAnteprima = FAnteprima->isChecked();
    FOccupato = true;
    FAvanzamento->setValue(0);
    AggiornaPulsanti();

    TIngressiInventa in;
    in.Python = PercorsoPythonSa3();
    in.StableAudio = PercorsoSa3Exe();
    in.Ingresso = FAudioCorrente;
    in.Variazione = ValoreVariazione();
    in.Destinazione = destinazione;
    in.Genera = true;
    in.Prompt = PromptStile();
    in.Modello = modello;
    in.SenzaModello = senzaModello;
    in.CartellaHelper = CartellaHelper();
    in.CartellaDati = CartellaDatiIA();
    in.PesiMancanti = pesiMancanti;
    in.AmbientePesi = stato == "zor" || pesiMancanti;
    in.Anteprima = FAnteprima->isChecked();
    in.Trascrivi = FTrascriviTesto->isChecked();
    in.Lingua = CodiceLingua();
    in.IndirizzoPesi = LeggiDistribuzione().IndirizzoPesi;
    AvviaWorker(std::move(in));
}

void TFormInventaAudio::SoloBase() {
    if (FOccupato || !ControllaAudio()) return;
    if (!RuntimePronto()) {
        ProponiInstallazioneMotore();
        return;
    }
    if (!ConfermaSeparazione()) return;
    const std::string ingresso = Rifilato(FAudioPath->text().toStdString());
    const std::string uscita = Rifilato(FOutputPath->text().toStdString());
    FOccupato = true;
    FAvanzamento->setValue(0);
    AggiornaPulsanti();
    FermaAscolto();
    FModoGenera = false;
    FAudioCorrente = ingresso;
    FRisultatoAnteprima = false;
    FModelloUsato->setText(
        QL("Nessun modello IA: solo separazione della voce", "No AI model: vocal separation only"));

    TIngressiInventa in;
    in.Python = PercorsoPythonSa3();
    in.Ingresso = ingresso;
    in.Destinazione = CartellaConBarra(uscita) + BaseNomeMidi(ingresso) + "_senza_voce.wav";
    in.Genera = false;
    in.CartellaHelper = CartellaHelper();
    in.CartellaDati = CartellaDatiIA();
    in.Trascrivi = FTrascriviTesto->isChecked();
    in.Lingua = CodiceLingua();
    in.IndirizzoPesi = LeggiDistribuzione().IndirizzoPesi;
    AvviaWorker(std::move(in));
}

void TFormInventaAudio::AvviaWorker(TIngressiInventa ingressi) {
    TRicevitoreInventa ricevitore;
    ricevitore.ProgressoWorker = [this](int32_t p, const std::string& passo, int32_t restanti, int64_t trascorsi) {
        ProgressoWorker(p, passo, restanti, trascorsi);
    };
    ricevitore.FineWorker = [this](bool ok, bool annullato, const std::string& uscita, const std::string& errore,
                                   bool testiOk, const std::string& erroreTesti) {
        FineWorker(ok, annullato, uscita, errore, testiOk, erroreTesti);
    };
    FWorker = std::make_unique<TInventaWorker>(std::move(ricevitore), std::move(ingressi));
    FWorker->Avvia();
}

std::string TestoProgressoInventa(int32_t percento, const std::string& passo, int32_t restanti, int64_t trascorsi) {
    std::string testo = passo + "... " + std::to_string(percento) + "%";
    std::string riga;
    if (trascorsi >= 60) riga = TestoLingua("Trascorso: ", "Elapsed: ") + OreMinuti(trascorsi);
    if (restanti >= 0) {
        std::string resto;
        if (restanti < 60) {
            resto = TestoLingua("meno di 1 minuto", "less than 1 minute");
        } else if (restanti < 3600) {
            resto = TestoLingua("circa ", "about ") + std::to_string((restanti + 59) / 60) + " min";
        } else {
            resto = TestoLingua("circa ", "about ") + OreMinuti(restanti);
        }
        if (!riga.empty()) riga += "  |  ";
        riga += TestoLingua("Tempo rimasto per questa fase: ", "Time left for this step: ") + resto;
    }
    if (!riga.empty()) testo += "\n" + riga;
    return testo;
}

void TFormInventaAudio::ProgressoWorker(int32_t percento, const std::string& passo, int32_t restanti,
                                        int64_t trascorsi) {
    FAvanzamento->setValue(percento);
    FStatus->setText(Q(TestoProgressoInventa(percento, passo, restanti, trascorsi)));
}

void TFormInventaAudio::FineWorker(bool ok, bool annullato, const std::string& uscita, const std::string& errore,
                                   bool testiOk, const std::string& erroreTesti) {
    LiberaDopo(std::move(FWorker));
    FOccupato = false;
    if (ok) {
        FUltimoRisultato = uscita;
        if (!FAnteprima->isChecked()) AggiornaVarianti(uscita);
        FAvanzamento->setValue(100);
        std::string testo = FModoGenera ? TestoLingua("Nuovo arrangiamento pronto:", "New arrangement ready:")
                                        : TestoLingua("Base senza voce pronta:", "Vocal-free backing ready:");
        testo += "\n" + uscita;
        if (testiOk) {
            testo += "\n" + TestoLingua("Testo trascritto: si apre la revisione.",
                                        "Lyrics transcribed: the review window is opening.");
        } else if (!erroreTesti.empty()) {
            const std::u32string lettere = QString::fromStdString(erroreTesti).toStdU32String();
            std::string motivo = erroreTesti;
            if (lettere.size() > 90) motivo = QString::fromStdU32String(lettere.substr(0, 90)).toStdString() + "...";
            testo += "\n" + TestoLingua("Testo non trascritto: ", "Lyrics not transcribed: ") + motivo;
        }
        FStatus->setText(Q(testo));
    } else {
        FAvanzamento->setValue(0);
        if (annullato) {
            Stato("Operazione annullata.", "Operation cancelled.");
        } else {
            FStatus->setText(QL("Operazione non riuscita.", "Operation failed.") + "\n" + Q(errore));
        }
    }
    AggiornaPulsanti();
    if (ok && testiOk) platform::AccodaChiamata(this, [this] { ApriTestiDopo(); });
}

void TFormInventaAudio::Annulla() {
    if (FWorkerPesi) {
        FWorkerPesi->Termina();
    } else if (FWorkerMotore) {
        FWorkerMotore->Termina();
    } else if (FWorker) {
        FWorker->Termina();
    } else {
        return;
    }
    Stato("Annullamento in corso...", "Cancelling...");
    FBtnAnnulla->hide();
}

void TFormInventaAudio::LiberaDopo(std::shared_ptr<void> lavoro) {
    if (!lavoro) return;
    finiti_.push_back(std::move(lavoro));
    platform::AccodaChiamata(this, [this] { finiti_.clear(); });
}
