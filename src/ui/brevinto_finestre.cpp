// The Brevinto window's preview windows: the combo cb_finestra with the 60-second windows of a
// long song, the quick preview of the chosen window and the reset of the song's own options.
// The windows themselves are worked out in pipeline/finestre_preascolto.h.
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
#include "platform/qt/tema.h"
#include "platform/testo_ascii.h"
#include "services/lingua.h"
#include "ui/brevinto.h"
#include "ui/proposte_finestra.h"
#include "platform/qt/chiamate_accodate.h"

namespace {

constexpr const char* kTag = "Tag";

// A combo has no mouse-down signal: the press is seen before the list opens.
class PressioneCombo final : public QObject {
public:
    PressioneCombo(TFbrevinto* finestra, QObject* genitore) : QObject(genitore), finestra_(finestra) {}

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override {
        if (evento->type() == QEvent::MouseButtonPress)
            platform::GestisciErrori([this] { finestra_->FinestraPreascoltoMouseDown(); });
        return QObject::eventFilter(oggetto, evento);
    }

private:
    TFbrevinto* finestra_;
};

int32_t NumeroFinestre(const QComboBox* combo) { return combo->property(kTag).toInt(); }

// The MIDI field's name, trimmed and expanded to a full path; "" for an empty field.
std::string MidiEspanso(const platform::CampoFile* campo) {
    return platform::PercorsoCompleto(campo->Edit()->text().trimmed().toStdString());
}

}  // namespace

void TFbrevinto::CreaControlliFinestre() {
    cb_finestra = new platform::ComboAdattata(this);
    cb_finestra->setObjectName(QStringLiteral("cb_finestra"));
    cb_finestra->setGeometry(Sc(24), Sc(398), Sc(200), Sc(24));
    cb_finestra->setProperty(kTag, 0);
    cb_finestra->installEventFilter(new PressioneCombo(this, cb_finestra));
    connect(cb_finestra, &QComboBox::currentIndexChanged, this, platform::Protetto([this] { FinestraPreascoltoChange(); }));
    AggiornaFinestrePreascolto();
}

void TFbrevinto::AggiornaFinestrePreascolto(TMedianeMidi* mediane) {
    if (!cb_finestra || !f_midikar) return;
    const bool inglese = GetLanguage() == langEN;
    RicostruzioneFinestre = true;
    cb_finestra->clear();
    const std::string midi = MidiEspanso(f_midikar);
    const TFinestrePreascolto finestre = FinestrePreascolto(midi, inglese, mediane);
    for (const std::string& voce : finestre.Voci) cb_finestra->addItem(QString::fromStdString(voce));
    cb_finestra->setProperty(kTag, finestre.NumeroFinestre);
    cb_finestra->setCurrentIndex(finestre.NumeroFinestre > 0 ? finestre.Predefinita : 0);
    // The user's last choice for this song survives a refill while the items are the same.
    const int32_t voci = cb_finestra->count();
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

void TFbrevinto::FinestraPreascoltoMouseDown() {
    if (cb_finestra && cb_finestra->count() <= 1 && NumeroFinestre(cb_finestra) == 0) AggiornaFinestrePreascolto();
}

void TFbrevinto::FinestraPreascoltoChange() {
    if (RicostruzioneFinestre) return;
    if (cb_finestra && f_midikar && cb_finestra->currentIndex() >= 0) {
        FinestraSceltaMidi = MidiEspanso(f_midikar);
        FinestraSceltaIndice = cb_finestra->currentIndex();
        FinestraSceltaVoci = cb_finestra->count();
    }
    // A playing song restarts with the new choice; a playing window is left alone.
    if (Job.InRiproduzione && !StatoAudioMixer.Anteprima.AnteprimaRapidaAttiva) AccodaRilancioPreascolto();
}

bool TFbrevinto::FinestraPreascoltoScelta(int32_t& indice, double& inizio, double& durata) {
    indice = 0;
    inizio = 0;
    durata = 60;
    if (!cb_finestra) return false;
    indice = cb_finestra->currentIndex();
    return ::FinestraPreascoltoScelta(MidiEspanso(f_midikar), NumeroFinestre(cb_finestra),
                                      indice, inizio, durata);
}

void TFbrevinto::AnteprimaRapidaFinestra(int32_t indice, double inizio, double durata) {
    TFinestraAnteprimaRapida finestra;
    // The field's change handler stays detached while the window MIDI is shown and while the
    // song comes back, so neither change reloads the song.
    finestra.MostraMidi = [this](const std::string& midi) {
        auto gestore = std::move(f_midikar->OnChange);
        f_midikar->OnChange = nullptr;
        f_midikar->ImpostaFileName(midi);
        f_midikar->OnChange = std::move(gestore);
    };
    finestra.Preascolta = [this] { bt_preascoltaClick(); };
    ::AnteprimaRapidaFinestra(MidiEspanso(f_midikar), indice, inizio, durata, Job,
                              finestra);
}

void TFbrevinto::AzzeraOpzioniBrano() {
    if (!f_midikar) return;
    const std::string midi = MidiEspanso(f_midikar);
    if (!platform::FileEsiste(midi)) return;
    const bool inglese = GetLanguage() == langEN;
    const auto risposta = platform::DialoghiAttivi().Messaggio(
        inglese ? "Reset all options" : "Azzera opzioni",
        inglese ? "Clear every option and rule of this song, then suggest the rules again and redo the preview?"
                : "Azzero tutte le opzioni e le regole di questo brano, ripropongo le regole e rifaccio il preascolto?",
        platform::TipoMessaggio::tmConferma, platform::PulsantiMessaggio::pmSiNo);
    if (risposta != platform::RispostaMessaggio::rmSi) return;
    try {
        AzzeraOpzioniSidecar(midi);
        CaricaConfigurazioneSidecar();
        ProponiRegoleBranoFinestra(*this, true);
    } catch (const std::exception& e) {
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
        return;
    }
    RilanciaPreascoltoAuto(0);
}
