// The runs of the "Inventa da audio" window: a generation or a vocal-free backing as the AI
// layer decides it from the window's values, the pipeline worker's progress and end, and the
// cancel.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include "ai/decisione_inventa.h"
#include "ai/inventa_worker.h"
#include "ai/lavori_motore_ia.h"
#include "ai/qt/comandi_inventa.h"
#include "ai/qt/controlli_inventa.h"
#include "ai/qt/ingresso_inventa.h"
#include "ai/qt/inventa_audio.h"
#include "ai/qt/stato_inventa.h"
#include "ai/qt/stile_inventa.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/testo_ascii.h"
#include "services/lingua_avvio.h"

namespace {

// "1 min", "1 h 2 min" of whole seconds.
std::string OreMinuti(int64_t secondi) {
    // Division drops the odd seconds: 3599 gives "59 min" and 3725 gives "1 h 2 min". Under 60 it
    // would give "0 min", which TestoProgressoInventa avoids by calling it from 60 elapsed or 3600
    // remaining seconds.
    if (secondi < 3600) return std::to_string(secondi / 60) + " min";
    return std::to_string(secondi / 3600) + " h " + std::to_string((secondi % 3600) / 60) + " min";
}

}  // namespace

// Common gate of Genera and SoloBase. The song is checked before the destination, so one message
// shows at a time; the song must exist on disk, while the destination just has to be filled in.
bool TFormInventaAudio::ControllaAudio() {
    const std::string ingresso = GruppoIngresso->Audio();
    if (ingresso.empty() || !platform::FileEsiste(ingresso)) {
        Stato("Scegli prima un file audio valido.", "Choose a valid audio file first.");
        return false;
    }
    if (GruppoIngresso->Uscita().empty()) {
        Stato("Indica il file audio di destinazione.", "Enter the destination audio file.");
        return false;
    }
    return true;
}

std::string TFormInventaAudio::CodiceLingua() const { return GruppoStile->CodiceLingua(); }

// Copies the controls' values into one request, so the decision works on a snapshot and not on the
// widgets. Passing SondaMemoria along makes figures set by a test reach the decision too.
TRichiestaInventa TFormInventaAudio::RichiestaInventa() const {
    TRichiestaInventa richiesta;
    richiesta.Audio = GruppoIngresso->Audio();
    richiesta.Uscita = GruppoIngresso->Uscita();
    richiesta.UltimoNomeAuto = FUltimoNomeAuto;
    richiesta.TagStile = TagStile();
    richiesta.TagVariazione = TagVariazione();
    richiesta.Anteprima = FAnteprima->isChecked();
    richiesta.Variazione = ValoreVariazione();
    richiesta.Prompt = PromptStile();
    richiesta.Trascrivi = GruppoStile->FTrascriviTesto->isChecked();
    richiesta.Lingua = CodiceLingua();
    richiesta.SondaMemoria = SondaMemoria;
    return richiesta;
}

// The decision gets the active dialogs so that it can question the user, and its answer is carried
// out by EseguiDecisione. The busy test comes first, so a running job's status text is not
// replaced by a message from ControllaAudio.
void TFormInventaAudio::Genera() {
    if (FOccupato || !ControllaAudio()) return;
    EseguiDecisione(DecidiGenerazione(RichiestaInventa(), MotoreInventaInstallato(), platform::DialoghiAttivi()));
}

void TFormInventaAudio::SoloBase() {
    if (FOccupato || !ControllaAudio()) return;
    EseguiDecisione(DecidiSoloBase(RichiestaInventa(), MotoreInventaInstallato(), platform::DialoghiAttivi()));
}

// Three outcomes: offer the engine, stop with an optional message, or start. The first two return
// before playback, the fields or the busy state are touched.
void TFormInventaAudio::EseguiDecisione(TDecisioneInventa decisione) {
    if (decisione.Passo == TPassoInventa::InstallaMotore) {
        ProponiInstallazioneMotore();
        return;
    }
    if (decisione.Passo == TPassoInventa::Fermo) {
        if (!decisione.Stato.empty()) GruppoStato->FStatus->setText(Q(decisione.Stato));
        return;
    }
    FermaAscolto();
    FModelloUsato->setText(Q(decisione.ModelloUsato));
    // A new destination is shown in the field and also remembered, so that the next request can
    // carry it as UltimoNomeAuto. An empty one leaves both alone.
    if (!decisione.NuovaUscita.empty()) {
        GruppoIngresso->FOutputPath->setText(Q(decisione.NuovaUscita));
        FUltimoNomeAuto = decisione.NuovaUscita;
    }
    // These describe the run being started and are kept apart from the controls: FineWorker picks
    // its closing message from FModoGenera, and the hand-offs find the lyrics through
    // FAudioCorrente.
    FModoGenera = decisione.Ingressi.Genera;
    FAudioCorrente = decisione.Ingressi.Ingresso;
    FRisultatoAnteprima = decisione.Ingressi.Anteprima;
    // Set before the buttons are refreshed and the worker starts; until FineWorker clears it, new
    // runs and hand-offs return at once.
    FOccupato = true;
    GruppoStato->FAvanzamento->setValue(0);
    GruppoStato->FStatus->setText(Q(decisione.Stato));
    AggiornaPulsanti();
    // The inputs are moved away here, so the fields read from them above must be copied first.
    AvviaWorker(std::move(decisione.Ingressi));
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
    // The worker is stored in FWorker before it starts, so Annulla can reach it and FineWorker has
    // an object to release.
    FWorker = std::make_unique<TInventaWorker>(std::move(ricevitore), std::move(ingressi));
    FWorker->Avvia();
}

// With 40 percent, 125 seconds elapsed and 150 remaining, the first line ends in "... 40%" and the
// second reads "Elapsed: 2 min  |  Time left for this step: about 3 min".
std::string TestoProgressoInventa(int32_t percento, const std::string& passo, int32_t restanti, int64_t trascorsi) {
    std::string testo = passo + "... " + std::to_string(percento) + "%";
    std::string riga;
    if (trascorsi >= 60) riga = TestoLingua("Trascorso: ", "Elapsed: ") + OreMinuti(trascorsi);
    // A negative estimate means there is none and drops this part; zero still counts as an
    // estimate and reads "less than 1 minute".
    if (restanti >= 0) {
        std::string resto;
        if (restanti < 60) {
            resto = TestoLingua("meno di 1 minuto", "less than 1 minute");
        } else if (restanti < 3600) {
            // Minutes are rounded up here: 61 seconds give 2 and 3541 give 60. From 3600 on
            // OreMinuti rounds down, so 3600 gives "1 h 0 min".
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
    GruppoStato->FAvanzamento->setValue(percento);
    GruppoStato->FStatus->setText(Q(TestoProgressoInventa(percento, passo, restanti, trascorsi)));
}

void TFormInventaAudio::FineWorker(bool ok, bool annullato, const std::string& uscita, const std::string& errore,
                                   bool testiOk, const std::string& erroreTesti) {
    // Moving the pointer out leaves FWorker null, so Annulla no longer finds this worker. The
    // object itself lives on in LiberaDopo until this notification has returned.
    LiberaDopo(std::move(FWorker));
    FOccupato = false;
    if (ok) {
        FUltimoRisultato = uscita;
        if (!FAnteprima->isChecked()) AggiornaVarianti(uscita);
        GruppoStato->FAvanzamento->setValue(100);
        std::string testo = FModoGenera ? TestoLingua("Nuovo arrangiamento pronto:", "New arrangement ready:")
                                        : TestoLingua("Base senza voce pronta:", "Vocal-free backing ready:");
        testo += "\n" + uscita;
        // Three cases: lyrics ready, lyrics failed with a reason, or neither, when the message
        // says nothing about them. A lyrics failure does not turn the finished audio into a failed
        // run.
        if (testiOk) {
            testo += "\n" + TestoLingua("Testo trascritto: si apre la revisione.",
                                        "Lyrics transcribed: the review window is opening.");
        } else if (!erroreTesti.empty()) {
            // Counting in UTF-32 makes the limit 90 code points instead of bytes, so the cut
            // cannot split an accented letter's encoding. A reason of exactly 90 is shown whole;
            // one of 91 loses its last and gains "...".
            const std::u32string lettere = QString::fromStdString(erroreTesti).toStdU32String();
            std::string motivo = erroreTesti;
            if (lettere.size() > 90) motivo = QString::fromStdU32String(lettere.substr(0, 90)).toStdString() + "...";
            testo += "\n" + TestoLingua("Testo non trascritto: ", "Lyrics not transcribed: ") + motivo;
        }
        GruppoStato->FStatus->setText(Q(testo));
    } else {
        GruppoStato->FAvanzamento->setValue(0);
        if (annullato) {
            Stato("Operazione annullata.", "Operation cancelled.");
        } else {
            GruppoStato->FStatus->setText(QL("Operazione non riuscita.", "Operation failed.") + "\n" + Q(errore));
        }
    }
    AggiornaPulsanti();
    // Queued so that the editor opens after this notification has returned and not inside it.
    // FOccupato must already be false, or ApriTestiDopo would return without opening anything.
    if (ok && testiOk) platform::AccodaChiamata(this, [this] { ApriTestiDopo(); });
}

// Asks the worker in progress to stop, whichever of the three kinds it is, and returns without
// waiting for the end. FOccupato stays true until that worker's end handler runs. With no worker
// the status is left unchanged.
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
    // Hidden at once, so a second cancel is not requested while the first is still being carried
    // out.
    BarraComandi->FBtnAnnulla->hide();
}

// Destroying a worker inside its own end notification would make each side wait for the other. The
// shared_ptr<void> holds any of the three worker types and still destroys it as its real type.
void TFormInventaAudio::LiberaDopo(std::shared_ptr<void> lavoro) {
    if (!lavoro) return;
    finiti_.push_back(std::move(lavoro));
    platform::AccodaChiamata(this, [this] { finiti_.clear(); });
}
