#include "transcription/qt/trasforma_audio_midi.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include "platform/processo.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/controlli.h"
#include "platform/qt/file_trascinati.h"
#include "platform/qt/tema.h"
#include "services/lingua_avvio.h"
#include "services/operazioni_in_corso.h"
#include "transcription/qt/ascolto_audio_midi.h"
#include "transcription/qt/canali_audio_midi.h"
#include "transcription/qt/costruzione_audio_midi.h"
#include "transcription/qt/ingresso_audio_midi.h"
#include "transcription/qt/opzioni_audio_midi.h"
#include "transcription/runtime_notarel.h"

using namespace audio_midi;

namespace {

QString Q(const std::string& testo) { return QString::fromStdString(testo); }
QString QL(const char* italiano, const char* inglese) { return Q(TestoLingua(italiano, inglese)); }

// The hint is carried by every control; only some show it as a tooltip.
void Suggerimento(QWidget* controllo, const char* italiano, const char* inglese, bool mostrato) {
    controllo->setProperty("Hint", QL(italiano, inglese));
    if (mostrato) controllo->setToolTip(QL(italiano, inglese));
}

const platform::FiltroFile kFiltroMidi{"File MIDI", {"mid", "midi"}};

void ColoraBottonePrimario(platform::Pannello* bottone) {
    TemaStilePulsante(bottone, bottone->isEnabled() ? TemaAcc : QColor(175, 184, 157), Qt::white, 0);
}

void ColoraBottoneSecondario(platform::Pannello* bottone) {
    TemaStilePulsante(bottone, TemaChip, bottone->isEnabled() ? TemaAcc : QColor(159, 165, 153), 0);
}

}  // namespace

TFormTrasformaAudioMidi::TFormTrasformaAudioMidi(QWidget* proprietario) : QWidget(proprietario) {
    setObjectName(QStringLiteral("FormTrasformaAudioMidi"));
    platform::ApriNelloSchermo(this);
    RegistraFinestraOperazioni(foTrasformaAudioMidi, [this] { return OperazioneInCorso(); });
    QFont font(QStringLiteral("Arial"));
    setFont(font);
    setAutoFillBackground(true);
    QPalette sfondo = palette();
    sfondo.setColor(QPalette::Window, TemaBg);
    setPalette(sfondo);
    setFixedSize(Sc(1040), Sc(760));

    LblTitolo = CreaEtichetta(this, "LblTitolo", 24, 16, 760, 32);
    QFont titolo = LblTitolo->font();
    titolo.setPixelSize(Sc(22));
    titolo.setBold(true);
    LblTitolo->setFont(titolo);
    ColoreTesto(LblTitolo, TemaTxt);
    LblSottotitolo = CreaEtichetta(this, "LblSottotitolo", 24, 51, 990, 24);
    ColoreTesto(LblSottotitolo, TemaMut);
    FBtnComponenti = CreaBottone(this, "FBtnComponenti", 1040 - 264, 14, 240, 30);
    GruppoIngresso = new TIngressoAudioMidi(this);
    GruppoAscolto = new TAscoltoAudioMidi(this);
    GruppoAscolto->FTimeline->installEventFilter(this);
    GruppoCanali = new TCanaliAudioMidi(this);
    GruppoCanali->installEventFilter(this);
    GruppoOpzioni = new TOpzioniAudioMidi(this);
    GruppoOpzioni->installEventFilter(this);
    AggiornaLingua();

    platform::AccettaFileTrascinati(this, [this](const std::vector<std::string>& nomi) { FormDropFiles(nomi); });
    GruppoIngresso->FOpenDialog = {
        TestoLingua("Scegli il file audio", "Choose the audio file"),
        {{"Audio", {"mp3", "wav", "flac", "m4a", "aac", "ogg", "opus"}}, {"Tutti i file", {"*"}}}};
    GruppoCanali->FSaveDialog = {TestoLingua("Salva una copia MIDI", "Save a MIDI copy"), {kFiltroMidi}};
    GruppoIngresso->FOutputDialog = {TestoLingua("Scegli la destinazione MIDI", "Choose the MIDI destination"),
                                     {kFiltroMidi}};
    GruppoOpzioni->FSf2Dialog = {TestoLingua("Scegli il SoundFont SF2", "Choose an SF2 SoundFont"),
                                 {{"SoundFont (*.sf2)", {"sf2"}}, {"Tutti i file", {"*"}}}};
    FTimerStileBottoni = new QTimer(this);
    FTimerStileBottoni->setInterval(200);

    AggiornaStileBottoni();
    GruppoIngresso->FBtnAnnulla->hide();
    GruppoIngresso->FBtnAnnulla->setEnabled(false);
    GruppoIngresso->FApriCartella->setEnabled(false);

    CollegaEventi();
    GruppoCanali->RiallineaCanali();
    GruppoOpzioni->RiallineaSchede();
    for (QWidget* w :
         std::initializer_list<QWidget*>{GruppoIngresso->FConverti, GruppoAscolto->FAnteprima, GruppoAscolto->FPause,
                                         GruppoAscolto->FStop, GruppoCanali->FCanali}) {
        w->setEnabled(false);
    }
    NascondiRisultato();
    GruppoOpzioni->RiempiListe();
    AggiornaControlliCanale();
    GruppoOpzioni->AggiornaStileSchede();
    FTimerStileBottoni->start();

    FPercorsoIni = PercorsoIniAudioMidi();
    FCaricamento = true;
    CaricaImpostazioniGenerali();
    FCaricamento = false;
    GruppoOpzioni->AggiornaControlliVariante();
    SincronizzaCorrezioniAvanzate();
    SalvaImpostazioniGenerali();
}

TFormTrasformaAudioMidi::~TFormTrasformaAudioMidi() {
    GruppoAscolto->PulisciAnteprima();
    TogliFinestraOperazioni(foTrasformaAudioMidi);
}

void TFormTrasformaAudioMidi::AggiornaLingua() {
    setWindowTitle(QL("Trasforma Audio/MIDI", "Convert Audio to MIDI"));
    LblTitolo->setText(windowTitle());
    LblSottotitolo->setText(QL("Trascrivi una registrazione e poi riascolta e rivedi le tracce MIDI rilevate.",
                               "Transcribe a recording, then listen to and review the detected MIDI tracks."));
    GruppoIngresso->setTitle(QL("Ingresso e uscita", "Input and output"));
    GruppoIngresso->LblAudio->setText(QL("File audio — scegli o trascina qui", "Audio file — browse or drop it here"));
    GruppoIngresso->FBtnScegli->ImpostaCaption(QL("Scegli...", "Browse..."));
    GruppoIngresso->LblMidi->setText(QL("File MIDI di destinazione", "Output MIDI file"));
    GruppoIngresso->FBtnDestinazioneMidi->ImpostaCaption(QL("Scegli…", "Choose…"));
    GruppoIngresso->FApriCartella->ImpostaCaption(QL("Apri cartella", "Open folder"));
    GruppoIngresso->FConverti->ImpostaCaption(QL("Converti in MIDI", "Convert to MIDI"));
    GruppoIngresso->FBtnAnnulla->ImpostaCaption(QL("Annulla", "Cancel"));
    GruppoIngresso->FBtnChiudi->ImpostaCaption(QL("Chiudi", "Close"));
    FBtnComponenti->ImpostaCaption(Q(TestoBottoneComponenti()));
    GruppoIngresso->FTempoResiduo->setText(QL("Tempo rimasto: —", "Time left: —"));
    GruppoAscolto->setTitle(QL("Preascolto rapido", "Quick preview"));
    GruppoAscolto->LblAnteprima->setText(
        QL("Ascolta il MIDI completo con FluidSynth e il SoundFont scelto nella scheda Sintesi audio.",
           "Play the full MIDI with FluidSynth and the SoundFont selected in Audio rendering."));
    GruppoAscolto->FAnteprima->ImpostaCaption(QL("Ascolta", "Play"));
    GruppoAscolto->FPause->ImpostaCaption(QL("Pausa", "Pause"));
    GruppoAscolto->FStop->ImpostaCaption(QStringLiteral("Stop"));
    GruppoAscolto->FStatus->setText(QL("In attesa del MIDI. Seleziona un SoundFont SF2 per ascoltarlo.",
                                       "Waiting for MIDI. Select an SF2 SoundFont to play it."));
    GruppoCanali->setTitle(QL("Canali MIDI rilevati", "Detected MIDI channels"));
    GruppoCanali->LblCanali->setText(QL("Deseleziona i canali da escludere dalla copia MIDI.",
                                        "Uncheck channels to exclude them from the MIDI copy."));
    GruppoCanali->FSalvaMute->setText(QL("Salva copia MIDI", "Save MIDI copy"));
    GruppoOpzioni->setTitle(QL("Opzioni estendibili", "Expandable options"));
    GruppoOpzioni->LblSchedaMidi->setText(QL("Modifiche\nMIDI", "MIDI\nediting"));
    GruppoOpzioni->LblSchedaCorrezioni->setText(QL("Correzioni\nMIDI", "MIDI\ncorrections"));
    GruppoOpzioni->LblSchedaAudio->setText(QL("Sintesi\naudio", "Audio\nrendering"));
    GruppoOpzioni->Pagine->setTabText(0, QL("Modifiche MIDI", "MIDI editing"));
    GruppoOpzioni->Pagine->setTabText(1, QL("Correzioni MIDI", "MIDI corrections"));
    GruppoOpzioni->Pagine->setTabText(2, QL("Sintesi audio", "Audio rendering"));
    GruppoOpzioni->LblOpzioniMidi->setText(
        QL("Seleziona i canali e le modifiche desiderate. Il MIDI originale resta invariato.",
           "Select channels and the changes you want. The original MIDI stays unchanged."));
    GruppoOpzioni->FOptCanali->setText(QL("Escludi canali non selezionati", "Exclude unchecked channels"));
    // Fixed-width boxes whose long captions end in "…" where a wider font leaves no room.
    platform::TestoAdattato(GruppoOpzioni->FOptVolumeMidi,
                            QL("Volume per canale · anteprima e copia MIDI", "Per-channel volume · preview and MIDI copy"));
    platform::TestoAdattato(GruppoOpzioni->FOptTonalitaMidi,
                            QL("Trasposizione · anteprima e copia MIDI", "Transpose · preview and MIDI copy"));
    platform::TestoAdattato(GruppoOpzioni->FOptProgrammaGM,
                            QL("Strumento GM · anteprima e copia MIDI", "GM instrument · preview and MIDI copy"));
    GruppoOpzioni->FLblProgrammaCanale->setText(QL("Strumento per ascolto", "Preview instrument"));
    GruppoOpzioni->FLblVolumeCanale->setText(QL("Volume canale", "Channel volume"));
    GruppoOpzioni->FLblTrasposizioneCanale->setText(QL("Trasposizione canale", "Channel transpose"));
    GruppoOpzioni->FOptStileMidi->setText(QL("Stile", "Style"));
    GruppoOpzioni->FOptRiverberoMidi->setText(QL("Reverb MIDI", "MIDI reverb"));
    GruppoOpzioni->FOptKitBatteriaMidi->setText(QL("Kit batteria", "Drum kit"));
    GruppoOpzioni->LblOpzioniAudio->setText(
        QL("Scegli il SoundFont usato per ascoltare il MIDI.", "Choose the SoundFont used to play the MIDI."));
    GruppoOpzioni->FOptSoundFont->setText(QL("SoundFont generale SF2", "Global SF2 SoundFont"));
    GruppoOpzioni->FSf2Browse->ImpostaCaption(QStringLiteral("Scegli..."));
    GruppoOpzioni->FBtnAnalisi->setText(QL("Analizza criticità MIDI", "Review MIDI passages"));

    Suggerimento(GruppoIngresso->FApriCartella, "Apre la cartella che contiene il nuovo MIDI.",
                 "Opens the folder containing the new MIDI file.", true);
    Suggerimento(GruppoIngresso->FBtnDestinazioneMidi,
                 "Scegli o riusa una destinazione MIDI esistente; il file verrà sostituito solo se la conversione "
                 "riesce.",
                 "Choose or reuse an existing MIDI destination; it is replaced only if conversion succeeds.", true);
    Suggerimento(GruppoIngresso->FConverti, "Avvia la trascrizione dell’audio in MIDI.",
                 "Starts the audio-to-MIDI transcription.", true);
    Suggerimento(GruppoIngresso->FBtnAnnulla, "Interrompe la conversione in corso.", "Cancels the current conversion.",
                 true);
    FBtnComponenti->setToolTip(Q(SuggerimentoBottoneComponenti()));
    Suggerimento(GruppoCanali->FSalvaMute,
                 "Se “Escludi dalla copia” è attivo, applica la selezione dei canali. Il file originale resta "
                 "invariato.",
                 "When “Exclude from copy” is enabled, applies the channel selection. The original remains "
                 "unchanged.",
                 true);
    Suggerimento(GruppoOpzioni->FOptProgrammaGM,
                 "Attiva questo flag per abilitare la scelta dello strumento sul canale selezionato. La scelta vale "
                 "per il preascolto e per la copia MIDI.",
                 "Enable this option to choose an instrument for the selected channel. The choice affects preview "
                 "and the exported MIDI copy.",
                 true);
    Suggerimento(GruppoOpzioni->FBtnAnalisi,
                 "Evidenzia passaggi da riascoltare in fiati, chitarre e batteria. Non modifica il MIDI.",
                 "Highlights wind, guitar and drum passages to audition. Does not change the MIDI.", true);
    Suggerimento(GruppoAscolto->FAnteprima,
                 "Prepara il render audio e avvia la riproduzione. Puoi mettere in pausa o spostarti nel brano.",
                 "Renders and plays the MIDI. You can pause or seek through the song.", false);
    Suggerimento(GruppoCanali->FCanali, "I canali verranno elencati dopo la conversione.",
                 "Channels will appear after conversion.", false);
    Suggerimento(GruppoOpzioni->FProgrammaCanaleCombo,
                 "Scegli lo strumento GM per il canale. Sarà scritto nella copia MIDI e usato nel preascolto; il "
                 "sorgente resta invariato.",
                 "Choose the GM instrument for this channel. It is written to the MIDI copy and used in preview; "
                 "the source stays unchanged.",
                 false);
    Suggerimento(GruppoOpzioni->FVolumeCanaleTrack,
                 "Regola il volume del canale selezionato. Sarà scritto nella copia MIDI; il sorgente resta "
                 "invariato.",
                 "Adjust the selected channel volume. It is written to the MIDI copy; the source stays unchanged.",
                 false);
    Suggerimento(GruppoOpzioni->FTrasposizioneCanaleCombo,
                 "Sposta le note del canale selezionato da -12 a +12 semitoni. Le note fuori dal registro MIDI "
                 "vengono rimosse e segnalate; batteria esclusa.",
                 "Shift the selected channel by -12 to +12 semitones. Notes outside the MIDI range are removed and "
                 "reported; drums are excluded.",
                 false);
    Suggerimento(GruppoOpzioni->FStileMidiCombo,
                 "Lo stile modifica una copia esportata. Originale lascia invariato l’arrangiamento.",
                 "The style modifies an exported copy. Original leaves the arrangement unchanged.", false);
    Suggerimento(GruppoOpzioni->FRiverberoMidiCombo,
                 "Scrive il controller MIDI CC91. Il suono del riverbero dipende dal player o sintetizzatore usato.",
                 "Writes MIDI controller CC91. The reverb sound depends on the player or synthesizer.", false);
    Suggerimento(GruppoOpzioni->FKitBatteriaCombo,
                 "Scrive il programma del kit sulla copia. Il timbro effettivo dipende dal SoundFont o "
                 "sintetizzatore.",
                 "Writes the kit program to the copy. The actual sound depends on the SoundFont or synthesizer.",
                 false);
}

void TFormTrasformaAudioMidi::CollegaEventi() {
    const auto clic = [](QWidget* controllo, std::function<void()> gestore) {
        platform::Eventi(controllo).OnClick = [gestore = std::move(gestore)](QWidget*) { gestore(); };
    };
    clic(GruppoIngresso->FBtnScegli, [this] { ScegliAudio(); });
    clic(GruppoIngresso->FBtnDestinazioneMidi, [this] { ScegliDestinazioneMidi(); });
    clic(GruppoIngresso->FApriCartella, [this] { ApriCartellaMidi(); });
    clic(GruppoIngresso->FConverti, [this] { AvviaConversione(); });
    clic(GruppoIngresso->FBtnAnnulla, [this] { AnnullaConversione(); });
    clic(GruppoIngresso->FBtnChiudi, [this] { ChiudiForm(); });
    clic(FBtnComponenti, [this] { ControllaGpuNotarel(); });
    clic(GruppoOpzioni->FSf2Browse, [this] { ScegliSoundFont(); });
    clic(GruppoAscolto->FAnteprima, [this] { AvviaAnteprima(); });
    clic(GruppoAscolto->FPause, [this] { GruppoAscolto->PausaAnteprima(); });
    clic(GruppoAscolto->FStop, [this] { StopAnteprima(); });
    clic(GruppoOpzioni->LblSchedaMidi, [this] { GruppoOpzioni->SelezionaScheda(0); });
    clic(GruppoOpzioni->LblSchedaCorrezioni, [this] { GruppoOpzioni->SelezionaScheda(1); });
    clic(GruppoOpzioni->LblSchedaAudio, [this] { GruppoOpzioni->SelezionaScheda(2); });
    connect(GruppoCanali->FSalvaMute, &QPushButton::clicked, this, platform::Protetto([this] { SalvaMidiConMute(); }));
    connect(GruppoOpzioni->FBtnAnalisi, &QPushButton::clicked, this, platform::Protetto([this] { AnalizzaMidi(); }));
    connect(GruppoIngresso->FAudioPath, &QLineEdit::textChanged, this,
            platform::Protetto([this] { GruppoIngresso->AggiornaStato(); }));
    connect(GruppoIngresso->FOutputPath, &QLineEdit::textChanged, this,
            platform::Protetto([this] { GruppoIngresso->AggiornaStato(); }));
    connect(GruppoCanali->FCanali, &QListWidget::currentRowChanged, this,
            platform::Protetto([this] { CanaleSelezionato(); }));
    connect(GruppoCanali->FCanali, &QListWidget::itemChanged, this,
            platform::Protetto([this] { AggiornaCanaliInAnteprima(GruppoCanali->FCanali); }));
    connect(GruppoOpzioni->FProgrammaCanaleCombo, &QComboBox::currentIndexChanged, this,
            platform::Protetto([this] { ModificaCanale(GruppoOpzioni->FProgrammaCanaleCombo); }));
    connect(GruppoOpzioni->FTrasposizioneCanaleCombo, &QComboBox::currentIndexChanged, this,
            platform::Protetto([this] { ModificaCanale(GruppoOpzioni->FTrasposizioneCanaleCombo); }));
    connect(GruppoOpzioni->FVolumeCanaleTrack, &QSlider::valueChanged, this,
            platform::Protetto([this] { ModificaCanale(GruppoOpzioni->FVolumeCanaleTrack); }));
    for (QCheckBox* c : {GruppoOpzioni->FOptCanali, GruppoOpzioni->FOptVolumeMidi, GruppoOpzioni->FOptTonalitaMidi,
                         GruppoOpzioni->FOptProgrammaGM, GruppoOpzioni->FOptStileMidi, GruppoOpzioni->FOptRiverberoMidi,
                         GruppoOpzioni->FOptKitBatteriaMidi}) {
        connect(c, &QCheckBox::clicked, this, platform::Protetto([this, c] { AggiornaCanaliInAnteprima(c); }));
    }
    for (QComboBox* c :
         {GruppoOpzioni->FStileMidiCombo, GruppoOpzioni->FRiverberoMidiCombo, GruppoOpzioni->FKitBatteriaCombo}) {
        connect(c, &QComboBox::currentIndexChanged, this,
                platform::Protetto([this, c] { AggiornaCanaliInAnteprima(c); }));
    }
    connect(GruppoOpzioni->FCorrezioniAvanzate, &QListWidget::itemChanged, this,
            platform::Protetto([this] { CorrezioneAvanzataCambiata(); }));
    connect(GruppoOpzioni->FOptSoundFont, &QCheckBox::clicked, this,
            platform::Protetto([this] { ImpostazioniGeneraliCambiate(); }));
    connect(GruppoOpzioni->FSf2Path, &QLineEdit::textChanged, this,
            platform::Protetto([this] { ImpostazioniGeneraliCambiate(); }));
    connect(GruppoIngresso->FTimerTempoResiduo, &QTimer::timeout, this,
            platform::Protetto([this] { AggiornaTempoResiduo(); }));
    connect(GruppoAscolto->FTimerAnteprima, &QTimer::timeout, this,
            platform::Protetto([this] { GruppoAscolto->AggiornaAnteprima(); }));
    connect(FTimerStileBottoni, &QTimer::timeout, this, platform::Protetto([this] { AggiornaStileBottoni(); }));
}

void TFormTrasformaAudioMidi::AggiornaStileBottoni() {
    for (platform::Pannello* p :
         {GruppoIngresso->FBtnScegli, GruppoIngresso->FBtnDestinazioneMidi, GruppoOpzioni->FSf2Browse,
          GruppoIngresso->FConverti, GruppoAscolto->FAnteprima, GruppoIngresso->FBtnChiudi}) {
        ColoraBottonePrimario(p);
    }
    for (platform::Pannello* p : {GruppoAscolto->FPause, GruppoAscolto->FStop, GruppoIngresso->FBtnAnnulla,
                                  GruppoIngresso->FApriCartella, FBtnComponenti}) {
        ColoraBottoneSecondario(p);
    }
}

bool TFormTrasformaAudioMidi::eventFilter(QObject* oggetto, QEvent* evento) {
    if (oggetto == GruppoAscolto->FTimeline) {
        const auto* mouse = dynamic_cast<QMouseEvent*>(evento);
        const bool sinistro =
            mouse != nullptr && (mouse->button() == Qt::LeftButton || mouse->buttons() & Qt::LeftButton);
        switch (evento->type()) {
            case QEvent::Paint:
                platform::GestisciErrori([this] { GruppoAscolto->TimelinePaint(); });
                return true;
            case QEvent::MouseButtonPress:
                if (sinistro)
                    platform::GestisciErrori(
                        [&] { GruppoAscolto->TimelineMouseDown(mouse->position().toPoint().x()); });
                return true;
            case QEvent::MouseMove:
                if (sinistro)
                    platform::GestisciErrori(
                        [&] { GruppoAscolto->TimelineMouseMove(mouse->position().toPoint().x()); });
                return true;
            case QEvent::MouseButtonRelease:
                platform::GestisciErrori([&] { SeekAnteprima(mouse->position().toPoint().x()); });
                return true;
            default:
                break;
        }
    }
    if (evento->type() == QEvent::Resize) {
        if (oggetto == GruppoCanali) GruppoCanali->RiallineaCanali();
        if (oggetto == GruppoOpzioni) GruppoOpzioni->RiallineaSchede();
    }
    return QWidget::eventFilter(oggetto, evento);
}

void TFormTrasformaAudioMidi::ChiudiForm() { close(); }

void TFormTrasformaAudioMidi::closeEvent(QCloseEvent* evento) {
    if (!FormCloseQuery()) {
        evento->ignore();
        return;
    }
    if (OnClose) OnClose(this);
    evento->accept();
}

bool TFormTrasformaAudioMidi::OperazioneInCorso() const {
    return GruppoIngresso->FWorker != nullptr || GruppoAscolto->FBilanciamentoInCorso;
}
