/*
 * Creates the permanent windows, connects the services they use, and takes everything down at the
 * end. The archive and About functions are handed over as hooks, so the lyrics windows and the
 * Brevinto menu can open them. Closing follows a strict order: synchronised calls and update
 * checks end first, and only then are windows deleted, the launcher last.
 */
#include "app/qt/finestre_avvio.h"

#include "ai/qt/inventa_audio.h"
#include "app/controllo_aggiornamenti.h"
#include "app/qt/accesso.h"
#include "app/qt/archivio_finestra.h"
#include "app/qt/informazioni_app.h"
#include "lyrics/qt/dalventolyr.h"
#include "lyrics/qt/servizi_app.h"
#include "lyrics/qt/velisto.h"
#include "platform/qt/chiamate_accodate.h"
#include "transcription/qt/trasforma_audio_midi.h"
#include "ui/brevinto.h"
#include "ui/opzioni.h"

namespace {

// The global is cleared before the delete, so code run by the destructor finds null and not a
// half-destroyed window. A window that was never opened is null, and deleting null does nothing.
template <typename Finestra>
void Libera(Finestra*& finestra) {
    Finestra* daLiberare = finestra;
    finestra = nullptr;
    delete daLiberare;
}

}  // namespace

void CreaFinestrePermanenti(const QStringList& argomenti) {
    ServiziAppTesti() = {ScegliBranoDaArchivio, MostraInformazioniApp};
    new TFaccesso(argomenti);
    FBrevinto = new TFbrevinto();
    FBrevinto->Menu->HookArchivioBrani = [](QWidget* proprietario) {
        return ScegliBranoDaArchivio(proprietario, arMidi);
    };
    FBrevinto->Menu->HookInformazioni = [] { MostraInformazioniApp(); };
    FDalventolyr = new TFdalventolyr();
    FVelisto = new TFvelisto();
    F_opzioni = new Tf_opzioni();
}

void ChiudiFinestre() {
    platform::ChiudiChiamateSincronizzate();
    AttendiControlliAggiornamenti(true);
    // Kept aside because the exit routine clears FBrevinto, and the window must still be deleted
    // afterwards.
    TFbrevinto* brevinto = FBrevinto;
    TerminaProcessiAllUscita();  // forgets the window
    delete brevinto;
    Libera(FInventaAudio);
    Libera(FTrasformaAudioMidi);
    Libera(F_opzioni);
    Libera(FVelisto);
    Libera(FDalventolyr);
    Libera(FAccesso);
}
