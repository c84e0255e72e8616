/*
 * Fills and watches the combo of preview windows, remembers the user's pick for a song, and starts
 * the quick preview or the reset of the song's options. A refill raises RicostruzioneFinestre so
 * that the combo's own signals are not taken for a choice, then puts back the remembered pick if
 * song and item count still match. The combo's Tag property carries the number of windows from the
 * refill to the later queries. Changes made during playback go to the player bar, which queues a
 * restart.
 */
#include "ui/brevinto/finestre_brano.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

#include <exception>
#include <string>
#include <utility>

#include "audio/stato_mixer.h"
#include "pipeline/finestre_preascolto.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/tema.h"
#include "platform/testo_ascii.h"
#include "services/lingua.h"
#include "ui/brevinto.h"
#include "ui/brevinto/barra_lettore.h"
#include "ui/proposte_finestra.h"

namespace {

constexpr const char* kTag = "Tag";

// A combo has no mouse-down signal: the press is seen before the list opens.
class PressioneCombo final : public QObject {
public:
    // The filter's parent is the combo it watches, so Qt deletes the two together.
    PressioneCombo(TFinestreBrano* finestre, QObject* genitore) : QObject(genitore), finestre_(finestre) {}

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override {
        // The press is only observed: the base class returns false, so the event goes on to the
        // combo and opens the list, by then refilled if it needed to be.
        if (evento->type() == QEvent::MouseButtonPress)
            platform::GestisciErrori([this] { finestre_->FinestraPreascoltoMouseDown(); });
        return QObject::eventFilter(oggetto, evento);
    }

private:
    TFinestreBrano* finestre_;
};

// A property that is missing or not a number reads as 0, the same as no windows.
int32_t NumeroFinestre(const QComboBox* combo) { return combo->property(kTag).toInt(); }

// The MIDI field's name, trimmed and expanded to a full path; "" for an empty field.
std::string MidiEspanso(const platform::CampoFile* campo) {
    return platform::PercorsoCompleto(campo->Edit()->text().trimmed().toStdString());
}

}  // namespace

TFinestreBrano::TFinestreBrano(TFbrevinto& finestra)
    : QObject(&finestra), cb_finestra(new platform::ComboAdattata(&finestra)), finestra_(finestra) {
    setObjectName(QStringLiteral("FinestreBrano"));
    cb_finestra->setObjectName(QStringLiteral("cb_finestra"));
    cb_finestra->setGeometry(Sc(24), Sc(398), Sc(200), Sc(24));
    // Zero windows marks the combo as not filled yet; FinestraPreascoltoMouseDown tests for it.
    cb_finestra->setProperty(kTag, 0);
    cb_finestra->installEventFilter(new PressioneCombo(this, cb_finestra));
    // Connected last, so nothing done to the combo above reaches the handler.
    connect(cb_finestra, &QComboBox::currentIndexChanged, this,
            platform::Protetto([this] { FinestraPreascoltoChange(); }));
}

void TFinestreBrano::AggiornaFinestrePreascolto(TMedianeMidi* mediane) {
    if (!finestra_.f_midikar) return;
    const bool inglese = GetLanguage() == langEN;
    // Raised before clear(), because clearing, adding the first item and setting the index each
    // can emit currentIndexChanged. Without it the remembered choice would be overwritten by the
    // refill itself.
    RicostruzioneFinestre = true;
    cb_finestra->clear();
    const std::string midi = MidiEspanso(finestra_.f_midikar);
    const TFinestrePreascolto finestre = FinestrePreascolto(midi, inglese, mediane);
    for (const std::string& voce : finestre.Voci) cb_finestra->addItem(QString::fromStdString(voce));
    cb_finestra->setProperty(kTag, finestre.NumeroFinestre);
    cb_finestra->setCurrentIndex(finestre.NumeroFinestre > 0 ? finestre.Predefinita : 0);
    // The user's last choice for this song survives a refill while the items are the same.
    const int32_t voci = cb_finestra->count();
    // Say item 3 of 5 was picked: it returns if the same song again gives 5 items, but with 4
    // items the default stays, since the same index could then mean another part. The empty-name
    // test keeps two empty fields from counting as the same song.
    if (FinestraSceltaIndice >= 0 && !midi.empty() && UgualiSenzaMaiuscole(FinestraSceltaMidi, midi) &&
        voci == FinestraSceltaVoci && FinestraSceltaIndice < voci)
        cb_finestra->setCurrentIndex(FinestraSceltaIndice);
    RicostruzioneFinestre = false;
    cb_finestra->ImpostaSuggerimento(
        inglese ? QStringLiteral("Preview window (60 s): the Play button plays only this part. Pick \"Whole song\" "
                                 "for the final check.")
                : QStringLiteral("Finestra di preascolto (60 s): il Play ascolta solo questa parte. \"Brano "
                                 "completo\" per il controllo finale."));
}

// A late fill for a combo that has at most one item and no windows. A list that already has
// windows is not rebuilt under the user's press.
void TFinestreBrano::FinestraPreascoltoMouseDown() {
    if (cb_finestra->count() <= 1 && NumeroFinestre(cb_finestra) == 0) AggiornaFinestrePreascolto();
}

void TFinestreBrano::FinestraPreascoltoChange() {
    if (RicostruzioneFinestre) return;
    // Index -1 means nothing is selected and is not remembered. The item count is stored too,
    // because the refill uses it to tell whether the index still fits.
    if (finestra_.f_midikar && cb_finestra->currentIndex() >= 0) {
        FinestraSceltaMidi = MidiEspanso(finestra_.f_midikar);
        FinestraSceltaIndice = cb_finestra->currentIndex();
        FinestraSceltaVoci = cb_finestra->count();
    }
    // A playing song restarts with the new choice; a playing window is left alone.
    if (finestra_.Job.InRiproduzione && !StatoAudioMixer.Anteprima.AnteprimaRapidaAttiva)
        finestra_.Lettore->AccodaRilancioPreascolto();
}

// The results start as the whole default window, 0 to 60 seconds, with the combo's current index.
// The leading :: calls the pipeline function of the same name, which may change all three and
// decides the result; without it this method would be the one looked up.
bool TFinestreBrano::FinestraPreascoltoScelta(int32_t& indice, double& inizio, double& durata) {
    inizio = 0;
    durata = 60;
    indice = cb_finestra->currentIndex();
    return ::FinestraPreascoltoScelta(MidiEspanso(finestra_.f_midikar), NumeroFinestre(cb_finestra), indice, inizio,
                                      durata);
}

void TFinestreBrano::AnteprimaRapidaFinestra(int32_t indice, double inizio, double durata) {
    TFinestraAnteprimaRapida finestra;
    // The field's change handler stays detached while the window MIDI is shown and while the
    // song comes back, so neither change reloads the song.
    finestra.MostraMidi = [this](const std::string& midi) {
        // Moving from an object does not promise to leave it empty, so the handler is also set to
        // null before the name changes.
        auto gestore = std::move(finestra_.f_midikar->OnChange);
        finestra_.f_midikar->OnChange = nullptr;
        finestra_.f_midikar->ImpostaFileName(midi);
        finestra_.f_midikar->OnChange = std::move(gestore);
    };
    // The quick preview uses the same entry point as the window's preview button.
    finestra.Preascolta = [this] { finestra_.bt_preascoltaClick(); };
    ::AnteprimaRapidaFinestra(MidiEspanso(finestra_.f_midikar), indice, inizio, durata, finestra_.Job, finestra);
}

void TFinestreBrano::AzzeraOpzioniBrano() {
    if (!finestra_.f_midikar) return;
    const std::string midi = MidiEspanso(finestra_.f_midikar);
    if (!platform::FileEsiste(midi)) return;
    const bool inglese = GetLanguage() == langEN;
    const auto risposta = platform::DialoghiAttivi().Messaggio(
        inglese ? "Reset all options" : "Azzera opzioni",
        inglese ? "Clear every option and rule of this song, then suggest the rules again and redo the preview?"
                : "Azzero tutte le opzioni e le regole di questo brano, ripropongo le regole e rifaccio il preascolto?",
        platform::TipoMessaggio::tmConferma, platform::PulsantiMessaggio::pmSiNo);
    // Closing the question or answering no leaves the song's options alone.
    if (risposta != platform::RispostaMessaggio::rmSi) return;
    try {
        // The order matters: the stored options are cleared first, then reloaded into the window,
        // and only then are rules proposed, so the proposals start from the cleared state. An
        // exception in any step skips the new preview.
        AzzeraOpzioniSidecar(midi);
        finestra_.Impostazioni->CaricaConfigurazioneSidecar();
        ProponiRegoleBranoFinestra(finestra_, true);
    } catch (const std::exception& e) {
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
        return;
    }
    finestra_.Lettore->RilanciaPreascoltoAuto(0);
}
