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
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "analysis/gm_strumenti.h"
#include "midi/stili_midi.h"
#include "platform/processo.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/qt/controlli.h"
#include "platform/qt/file_trascinati.h"
#include "platform/qt/tema.h"
#include "services/lingua_avvio.h"
#include "services/operazioni_in_corso.h"
#include "transcription/runtime_notarel.h"
#include "platform/qt/chiamate_accodate.h"

namespace {

QString Q(const std::string& testo) { return QString::fromStdString(testo); }
QString QL(const char* italiano, const char* inglese) { return Q(TestoLingua(italiano, inglese)); }

template <typename T>
T* Crea(QWidget* genitore, const char* nome, int x, int y, int larghezza, int altezza) {
    auto* controllo = new T(genitore);
    controllo->setObjectName(QString::fromLatin1(nome));
    controllo->setGeometry(Sc(x), Sc(y), Sc(larghezza), Sc(altezza));
    return controllo;
}

platform::Pannello* CreaBottone(QWidget* genitore, const char* nome, int x, int y, int larghezza, int altezza) {
    auto* bottone = Crea<platform::Pannello>(genitore, nome, x, y, larghezza, altezza);
    bottone->setCursor(Qt::PointingHandCursor);
    return bottone;
}

QLabel* CreaEtichetta(QWidget* genitore, const char* nome, int x, int y, int larghezza, int altezza) {
    auto* etichetta = Crea<QLabel>(genitore, nome, x, y, larghezza, altezza);
    etichetta->setWordWrap(true);
    return etichetta;
}

void ColoreTesto(QWidget* controllo, const QColor& colore) {
    QPalette tavolozza = controllo->palette();
    tavolozza.setColor(QPalette::WindowText, colore);
    controllo->setPalette(tavolozza);
}

// The hint is carried by every control; only some show it as a tooltip.
void Suggerimento(QWidget* controllo, const char* italiano, const char* inglese, bool mostrato) {
    controllo->setProperty("Hint", QL(italiano, inglese));
    if (mostrato) controllo->setToolTip(QL(italiano, inglese));
}

const platform::FiltroFile kFiltroMidi{"File MIDI", {"mid", "midi"}};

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
    CostruisciIngresso();
    CostruisciAscolto();
    CostruisciCanali();
    CostruisciOpzioni();
    AggiornaLingua();

    platform::AccettaFileTrascinati(this, [this](const std::vector<std::string>& nomi) { FormDropFiles(nomi); });
    FOpenDialog = {TestoLingua("Scegli il file audio", "Choose the audio file"),
                   {{"Audio", {"mp3", "wav", "flac", "m4a", "aac", "ogg", "opus"}}, {"Tutti i file", {"*"}}}};
    FSaveDialog = {TestoLingua("Salva una copia MIDI", "Save a MIDI copy"), {kFiltroMidi}};
    FOutputDialog = {TestoLingua("Scegli la destinazione MIDI", "Choose the MIDI destination"), {kFiltroMidi}};
    FSf2Dialog = {TestoLingua("Scegli il SoundFont SF2", "Choose an SF2 SoundFont"),
                  {{"SoundFont (*.sf2)", {"sf2"}}, {"Tutti i file", {"*"}}}};
    FTimerTempoResiduo = new QTimer(this);
    FTimerTempoResiduo->setInterval(1000);
    FTimerAnteprima = new QTimer(this);
    FTimerAnteprima->setInterval(250);
    FTimerStileBottoni = new QTimer(this);
    FTimerStileBottoni->setInterval(200);

    for (platform::Pannello* p : {FBtnScegli, FBtnDestinazioneMidi, FSf2Browse, FConverti, FAnteprima, FBtnChiudi}) {
        ColoraBottonePrimario(p);
    }
    for (platform::Pannello* p : {FPause, FStop, FBtnAnnulla, FApriCartella, FBtnComponenti}) {
        ColoraBottoneSecondario(p);
    }
    FBtnAnnulla->hide();
    FBtnAnnulla->setEnabled(false);
    FApriCartella->setEnabled(false);

    CollegaEventi();
    RiallineaCanali();
    RiallineaSchede();
    for (QWidget* w : std::initializer_list<QWidget*>{FConverti, FAnteprima, FPause, FStop, FCanali}) {
        w->setEnabled(false);
    }
    NascondiRisultato();
    RiempiListe();
    AggiornaControlliCanale();
    AggiornaStileSchede();
    FTimerStileBottoni->start();

    FPercorsoIni = PercorsoIniAudioMidi();
    FCaricamento = true;
    CaricaImpostazioniGenerali();
    FCaricamento = false;
    AggiornaControlliVariante();
    SincronizzaCorrezioniAvanzate();
    SalvaImpostazioniGenerali();
}

TFormTrasformaAudioMidi::~TFormTrasformaAudioMidi() {
    PulisciAnteprima();
    TogliFinestraOperazioni(foTrasformaAudioMidi);
}

void TFormTrasformaAudioMidi::CostruisciIngresso() {
    FBtnComponenti = CreaBottone(this, "FBtnComponenti", 1040 - 264, 14, 240, 30);
    GruppoIngresso = Crea<QGroupBox>(this, "GruppoIngresso", 24, 82, 640, 215);
    TemaGruppo(GruppoIngresso);
    LblAudio = CreaEtichetta(GruppoIngresso, "LblAudio", 16, 22, 480, 20);
    FAudioPath = Crea<QLineEdit>(GruppoIngresso, "FAudioPath", 16, 44, 480, 30);
    FAudioPath->setReadOnly(true);
    FBtnScegli = CreaBottone(GruppoIngresso, "FBtnScegli", 512, 44, 96, 30);
    LblMidi = CreaEtichetta(GruppoIngresso, "LblMidi", 16, 80, 362, 20);
    FOutputPath = Crea<QLineEdit>(GruppoIngresso, "FOutputPath", 16, 102, 362, 30);
    FOutputPath->setReadOnly(true);
    FBtnDestinazioneMidi = CreaBottone(GruppoIngresso, "FBtnDestinazioneMidi", 386, 102, 96, 30);
    FApriCartella = CreaBottone(GruppoIngresso, "FApriCartella", 490, 102, 112, 30);
    FTempoResiduo = CreaEtichetta(GruppoIngresso, "FTempoResiduo", 16, 144, 248, 38);
    QFont grassetto = FTempoResiduo->font();
    grassetto.setBold(true);
    FTempoResiduo->setFont(grassetto);
    FTempoResiduo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ColoreTesto(FTempoResiduo, QColor(0, 128, 0));
    FConverti = CreaBottone(GruppoIngresso, "FConverti", 280, 148, 132, 32);
    FBtnAnnulla = CreaBottone(GruppoIngresso, "FBtnAnnulla", 420, 148, 104, 32);
    FBtnChiudi = CreaBottone(GruppoIngresso, "FBtnChiudi", 532, 148, 76, 32);
}

void TFormTrasformaAudioMidi::CostruisciAscolto() {
    GruppoAscolto = Crea<QGroupBox>(this, "GruppoAscolto", 24, 307, 360, 429);
    TemaGruppo(GruppoAscolto, TemaBg);
    LblAnteprima = CreaEtichetta(GruppoAscolto, "LblAnteprima", 16, 26, 328, 58);
    ColoreTesto(LblAnteprima, TemaMut);
    FAnteprima = CreaBottone(GruppoAscolto, "FAnteprima", 16, 98, 112, 34);
    FPause = CreaBottone(GruppoAscolto, "FPause", 138, 98, 92, 34);
    FStop = CreaBottone(GruppoAscolto, "FStop", 240, 98, 92, 34);
    FTimeline = Crea<QWidget>(GruppoAscolto, "FTimeline", 16, 146, 328, 40);
    FTimeline->setEnabled(false);
    FTimeline->installEventFilter(this);
    FStatus = CreaEtichetta(GruppoAscolto, "FStatus", 16, 224, 328, 48);
    ColoreTesto(FStatus, TemaMut);
}

void TFormTrasformaAudioMidi::CostruisciCanali() {
    GruppoCanali = Crea<QGroupBox>(this, "GruppoCanali", 400, 307, 264, 429);
    TemaGruppo(GruppoCanali, TemaBg);
    LblCanali = CreaEtichetta(GruppoCanali, "LblCanali", 16, 26, 218, 58);
    FCanali = Crea<QListWidget>(GruppoCanali, "FCanali", 16, 92, 232, 214);
    QFont piccolo = FCanali->font();
    piccolo.setPixelSize(Sc(12));
    FCanali->setFont(piccolo);
    FSalvaMute = Crea<QPushButton>(GruppoCanali, "FSalvaMute", 16, 368, 220, 34);
    GruppoCanali->installEventFilter(this);
}

void TFormTrasformaAudioMidi::CostruisciOpzioni() {
    GruppoOpzioni = Crea<QGroupBox>(this, "GruppoOpzioni", 676, 82, 340, 654);
    GruppoOpzioni->installEventFilter(this);
    LblSchedaMidi = Crea<QLabel>(GruppoOpzioni, "LblSchedaMidi", 12, 24, 96, 42);
    LblSchedaCorrezioni = Crea<QLabel>(GruppoOpzioni, "LblSchedaCorrezioni", 114, 24, 96, 42);
    LblSchedaAudio = Crea<QLabel>(GruppoOpzioni, "LblSchedaAudio", 216, 24, 96, 42);
    for (QLabel* l : {LblSchedaMidi, LblSchedaCorrezioni, LblSchedaAudio}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        l->setAutoFillBackground(true);
        l->setCursor(Qt::PointingHandCursor);
    }
    Pagine = Crea<QTabWidget>(GruppoOpzioni, "Pagine", 12, 78, 316, 578);
    Pagine->tabBar()->hide();
    SchedaMidi = new QWidget;
    SchedaMidi->setObjectName(QStringLiteral("SchedaMidi"));
    SchedaCorrezioni = new QWidget;
    SchedaCorrezioni->setObjectName(QStringLiteral("SchedaCorrezioni"));
    SchedaAudio = new QWidget;
    SchedaAudio->setObjectName(QStringLiteral("SchedaAudio"));
    Pagine->addTab(SchedaMidi, QString());
    Pagine->addTab(SchedaCorrezioni, QString());
    Pagine->addTab(SchedaAudio, QString());
    CostruisciSchedaMidi(SchedaMidi);
    FCorrezioniAvanzate = Crea<QListWidget>(SchedaCorrezioni, "FCorrezioniAvanzate", 8, 8, 292, 550);
    CostruisciSchedaAudio(SchedaAudio);
}

void TFormTrasformaAudioMidi::CostruisciSchedaMidi(QWidget* s) {
    LblOpzioniMidi = CreaEtichetta(s, "LblOpzioniMidi", 12, 8, 276, 56);
    FOptCanali = Crea<QCheckBox>(s, "FOptCanali", 12, 68, 276, 24);
    FOptCanali->setChecked(true);
    FOptVolumeMidi = Crea<QCheckBox>(s, "FOptVolumeMidi", 12, 96, 276, 24);
    FOptTonalitaMidi = Crea<QCheckBox>(s, "FOptTonalitaMidi", 12, 124, 276, 24);
    FOptProgrammaGM = Crea<QCheckBox>(s, "FOptProgrammaGM", 12, 152, 276, 24);
    FLblCanaleEditor = CreaEtichetta(s, "FLblCanaleEditor", 12, 210, 276, 20);
    QFont grassetto = FLblCanaleEditor->font();
    grassetto.setBold(true);
    FLblCanaleEditor->setFont(grassetto);
    FLblProgrammaCanale = CreaEtichetta(s, "FLblProgrammaCanale", 12, 234, 276, 20);
    FProgrammaCanaleCombo = Crea<QComboBox>(s, "FProgrammaCanaleCombo", 12, 254, 276, 28);
    FLblVolumeCanale = CreaEtichetta(s, "FLblVolumeCanale", 12, 288, 200, 20);
    FLblVolumeCanaleValore = CreaEtichetta(s, "FLblVolumeCanaleValore", 228, 288, 60, 20);
    FLblVolumeCanaleValore->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FLblVolumeCanaleValore->setText(QStringLiteral("100%"));
    FVolumeCanaleTrack = Crea<QSlider>(s, "FVolumeCanaleTrack", 12, 308, 276, 40);
    FVolumeCanaleTrack->setOrientation(Qt::Horizontal);
    FLblTrasposizioneCanale = CreaEtichetta(s, "FLblTrasposizioneCanale", 12, 354, 276, 20);
    FTrasposizioneCanaleCombo = Crea<QComboBox>(s, "FTrasposizioneCanaleCombo", 12, 374, 276, 28);
    FOptStileMidi = Crea<QCheckBox>(s, "FOptStileMidi", 12, 410, 112, 26);
    FStileMidiCombo = Crea<QComboBox>(s, "FStileMidiCombo", 128, 410, 160, 26);
    FOptRiverberoMidi = Crea<QCheckBox>(s, "FOptRiverberoMidi", 12, 446, 112, 26);
    FRiverberoMidiCombo = Crea<QComboBox>(s, "FRiverberoMidiCombo", 128, 446, 160, 26);
    FOptKitBatteriaMidi = Crea<QCheckBox>(s, "FOptKitBatteriaMidi", 12, 482, 112, 26);
    FKitBatteriaCombo = Crea<QComboBox>(s, "FKitBatteriaCombo", 128, 482, 160, 26);
    for (QWidget* w : std::initializer_list<QWidget*>{FProgrammaCanaleCombo, FVolumeCanaleTrack,
                                                      FTrasposizioneCanaleCombo}) {
        w->setEnabled(false);
    }
}

void TFormTrasformaAudioMidi::CostruisciSchedaAudio(QWidget* s) {
    LblOpzioniAudio = CreaEtichetta(s, "LblOpzioniAudio", 12, 8, 276, 48);
    FOptSoundFont = Crea<QCheckBox>(s, "FOptSoundFont", 12, 60, 276, 24);
    FOptSoundFont->setChecked(true);
    FSf2Path = Crea<QLineEdit>(s, "FSf2Path", 12, 88, 190, 28);
    FSf2Path->setReadOnly(true);
    FSf2Browse = CreaBottone(s, "FSf2Browse", 210, 88, 78, 28);
    FBtnAnalisi = Crea<QPushButton>(s, "FBtnAnalisi", 12, 270, 276, 36);
}

void TFormTrasformaAudioMidi::AggiornaLingua() {
    setWindowTitle(QL("Trasforma Audio/MIDI", "Convert Audio to MIDI"));
    LblTitolo->setText(windowTitle());
    LblSottotitolo->setText(QL("Trascrivi una registrazione e poi riascolta e rivedi le tracce MIDI rilevate.",
                               "Transcribe a recording, then listen to and review the detected MIDI tracks."));
    GruppoIngresso->setTitle(QL("Ingresso e uscita", "Input and output"));
    LblAudio->setText(QL("File audio — scegli o trascina qui", "Audio file — browse or drop it here"));
    FBtnScegli->ImpostaCaption(QL("Scegli...", "Browse..."));
    LblMidi->setText(QL("File MIDI di destinazione", "Output MIDI file"));
    FBtnDestinazioneMidi->ImpostaCaption(QL("Scegli…", "Choose…"));
    FApriCartella->ImpostaCaption(QL("Apri cartella", "Open folder"));
    FConverti->ImpostaCaption(QL("Converti in MIDI", "Convert to MIDI"));
    FBtnAnnulla->ImpostaCaption(QL("Annulla", "Cancel"));
    FBtnChiudi->ImpostaCaption(QL("Chiudi", "Close"));
    FBtnComponenti->ImpostaCaption(Q(TestoBottoneComponenti()));
    FTempoResiduo->setText(QL("Tempo rimasto: —", "Time left: —"));
    GruppoAscolto->setTitle(QL("Preascolto rapido", "Quick preview"));
    LblAnteprima->setText(
        QL("Ascolta il MIDI completo con FluidSynth e il SoundFont scelto nella scheda Sintesi audio.",
           "Play the full MIDI with FluidSynth and the SoundFont selected in Audio rendering."));
    FAnteprima->ImpostaCaption(QL("Ascolta", "Play"));
    FPause->ImpostaCaption(QL("Pausa", "Pause"));
    FStop->ImpostaCaption(QStringLiteral("Stop"));
    FStatus->setText(QL("In attesa del MIDI. Seleziona un SoundFont SF2 per ascoltarlo.",
                        "Waiting for MIDI. Select an SF2 SoundFont to play it."));
    GruppoCanali->setTitle(QL("Canali MIDI rilevati", "Detected MIDI channels"));
    LblCanali->setText(QL("Deseleziona i canali da escludere dalla copia MIDI.",
                          "Uncheck channels to exclude them from the MIDI copy."));
    FSalvaMute->setText(QL("Salva copia MIDI", "Save MIDI copy"));
    GruppoOpzioni->setTitle(QL("Opzioni estendibili", "Expandable options"));
    LblSchedaMidi->setText(QL("Modifiche\nMIDI", "MIDI\nediting"));
    LblSchedaCorrezioni->setText(QL("Correzioni\nMIDI", "MIDI\ncorrections"));
    LblSchedaAudio->setText(QL("Sintesi\naudio", "Audio\nrendering"));
    Pagine->setTabText(0, QL("Modifiche MIDI", "MIDI editing"));
    Pagine->setTabText(1, QL("Correzioni MIDI", "MIDI corrections"));
    Pagine->setTabText(2, QL("Sintesi audio", "Audio rendering"));
    LblOpzioniMidi->setText(QL("Seleziona i canali e le modifiche desiderate. Il MIDI originale resta invariato.",
                               "Select channels and the changes you want. The original MIDI stays unchanged."));
    FOptCanali->setText(QL("Escludi canali non selezionati", "Exclude unchecked channels"));
    FOptVolumeMidi->setText(
        QL("Volume per canale · anteprima e copia MIDI", "Per-channel volume · preview and MIDI copy"));
    FOptTonalitaMidi->setText(QL("Trasposizione · anteprima e copia MIDI", "Transpose · preview and MIDI copy"));
    FOptProgrammaGM->setText(QL("Strumento GM · anteprima e copia MIDI", "GM instrument · preview and MIDI copy"));
    FLblProgrammaCanale->setText(QL("Strumento per ascolto", "Preview instrument"));
    FLblVolumeCanale->setText(QL("Volume canale", "Channel volume"));
    FLblTrasposizioneCanale->setText(QL("Trasposizione canale", "Channel transpose"));
    FOptStileMidi->setText(QL("Stile", "Style"));
    FOptRiverberoMidi->setText(QL("Reverb MIDI", "MIDI reverb"));
    FOptKitBatteriaMidi->setText(QL("Kit batteria", "Drum kit"));
    LblOpzioniAudio->setText(
        QL("Scegli il SoundFont usato per ascoltare il MIDI.", "Choose the SoundFont used to play the MIDI."));
    FOptSoundFont->setText(QL("SoundFont generale SF2", "Global SF2 SoundFont"));
    FSf2Browse->ImpostaCaption(QStringLiteral("Scegli..."));
    FBtnAnalisi->setText(QL("Analizza criticità MIDI", "Review MIDI passages"));

    Suggerimento(FApriCartella, "Apre la cartella che contiene il nuovo MIDI.",
                 "Opens the folder containing the new MIDI file.", true);
    Suggerimento(FBtnDestinazioneMidi,
                 "Scegli o riusa una destinazione MIDI esistente; il file verrà sostituito solo se la conversione "
                 "riesce.",
                 "Choose or reuse an existing MIDI destination; it is replaced only if conversion succeeds.", true);
    Suggerimento(FConverti, "Avvia la trascrizione dell’audio in MIDI.", "Starts the audio-to-MIDI transcription.",
                 true);
    Suggerimento(FBtnAnnulla, "Interrompe la conversione in corso.", "Cancels the current conversion.", true);
    FBtnComponenti->setToolTip(Q(SuggerimentoBottoneComponenti()));
    Suggerimento(FSalvaMute,
                 "Se “Escludi dalla copia” è attivo, applica la selezione dei canali. Il file originale resta "
                 "invariato.",
                 "When “Exclude from copy” is enabled, applies the channel selection. The original remains "
                 "unchanged.",
                 true);
    Suggerimento(FOptProgrammaGM,
                 "Attiva questo flag per abilitare la scelta dello strumento sul canale selezionato. La scelta vale "
                 "per il preascolto e per la copia MIDI.",
                 "Enable this option to choose an instrument for the selected channel. The choice affects preview "
                 "and the exported MIDI copy.",
                 true);
    Suggerimento(FBtnAnalisi,
                 "Evidenzia passaggi da riascoltare in fiati, chitarre e batteria. Non modifica il MIDI.",
                 "Highlights wind, guitar and drum passages to audition. Does not change the MIDI.", true);
    Suggerimento(FAnteprima,
                 "Prepara il render audio e avvia la riproduzione. Puoi mettere in pausa o spostarti nel brano.",
                 "Renders and plays the MIDI. You can pause or seek through the song.", false);
    Suggerimento(FCanali, "I canali verranno elencati dopo la conversione.", "Channels will appear after conversion.",
                 false);
    Suggerimento(FProgrammaCanaleCombo,
                 "Scegli lo strumento GM per il canale. Sarà scritto nella copia MIDI e usato nel preascolto; il "
                 "sorgente resta invariato.",
                 "Choose the GM instrument for this channel. It is written to the MIDI copy and used in preview; "
                 "the source stays unchanged.",
                 false);
    Suggerimento(FVolumeCanaleTrack,
                 "Regola il volume del canale selezionato. Sarà scritto nella copia MIDI; il sorgente resta "
                 "invariato.",
                 "Adjust the selected channel volume. It is written to the MIDI copy; the source stays unchanged.",
                 false);
    Suggerimento(FTrasposizioneCanaleCombo,
                 "Sposta le note del canale selezionato da -12 a +12 semitoni. Le note fuori dal registro MIDI "
                 "vengono rimosse e segnalate; batteria esclusa.",
                 "Shift the selected channel by -12 to +12 semitones. Notes outside the MIDI range are removed and "
                 "reported; drums are excluded.",
                 false);
    Suggerimento(FStileMidiCombo,
                 "Lo stile modifica una copia esportata. Originale lascia invariato l’arrangiamento.",
                 "The style modifies an exported copy. Original leaves the arrangement unchanged.", false);
    Suggerimento(FRiverberoMidiCombo,
                 "Scrive il controller MIDI CC91. Il suono del riverbero dipende dal player o sintetizzatore usato.",
                 "Writes MIDI controller CC91. The reverb sound depends on the player or synthesizer.", false);
    Suggerimento(FKitBatteriaCombo,
                 "Scrive il programma del kit sulla copia. Il timbro effettivo dipende dal SoundFont o "
                 "sintetizzatore.",
                 "Writes the kit program to the copy. The actual sound depends on the SoundFont or synthesizer.",
                 false);
}

void TFormTrasformaAudioMidi::RiempiListe() {
    FVolumeCanaleTrack->setRange(1, 200);
    FVolumeCanaleTrack->setValue(100);
    const std::string semitoni = TestoLingua("semitoni", "semitones");
    for (int s = -12; s <= 12; ++s) {
        FTrasposizioneCanaleCombo->addItem(Q((s > 0 ? "+" : "") + std::to_string(s) + " " + semitoni));
    }
    FStileMidiCombo->addItem(QL("Originale", "Original"));
    for (int k = 0; k < 14; ++k) FStileMidiCombo->addItem(Q(NomeStile(StileDaIndice(k))));
    for (const auto& [it, en] : {std::pair{"Nessuno", "Off"}, {"Leggero", "Light"}, {"Medio", "Medium"},
                                 {"Marcato", "Strong"}, {"Massimo", "Maximum"}}) {
        FRiverberoMidiCombo->addItem(QL(it, en));
    }
    FKitBatteriaCombo->addItem(QL("Come nel brano", "As in the song"));
    for (const char* kit : {"Standard", "Room", "Power", "Electronic", "TR-808", "Jazz", "Brush", "Orchestra"}) {
        FKitBatteriaCombo->addItem(QString::fromLatin1(kit));
    }
    for (int p = 0; p < 128; ++p) {
        FProgrammaCanaleCombo->addItem(Q("GM " + std::to_string(p + 1) + " — " + NomeStrumentoGM(p)));
    }
    static const std::pair<const char*, const char*> kCorrezioni[kNumCorrezioniMidi] = {
        {"Ripulisci eventi anomali e note bloccate", "Repair abnormal events and stuck notes"},
        {"Correggi fiati e chitarre", "Correct winds and guitars"},
        {"Applica groove leggero alle parti meccaniche", "Apply light groove to mechanical parts"},
        {"Correggi doppi colpi e pan batteria", "Fix double hits and drum panning"},
        {"Smussa volume ed espressione", "Smooth volume and expression"},
        {"Ammorbidisci gli accenti del pianoforte", "Soften piano accents"},
        {"Respiro dei fiati (soffio, vibrato, legato, scoop)", "Wind breath (air, vibrato, legato, scoop)"},
        {"Raddoppia gli strumenti d'insieme", "Double ensemble instruments"},
        {"Trasforma cori GM in archi", "Change GM choir programs to strings"}};
    for (const auto& [it, en] : kCorrezioni) {
        auto* riga = new QListWidgetItem(QL(it, en), FCorrezioniAvanzate);
        riga->setFlags(riga->flags() | Qt::ItemIsUserCheckable);
        riga->setCheckState(Qt::Unchecked);
        riga->setSizeHint(QSize(0, Sc(34)));
    }
    FTrasposizioneCanaleCombo->setCurrentIndex(12);
    FStileMidiCombo->setCurrentIndex(0);
    FRiverberoMidiCombo->setCurrentIndex(0);
    FKitBatteriaCombo->setCurrentIndex(0);
}

void TFormTrasformaAudioMidi::CollegaEventi() {
    const auto clic = [](QWidget* controllo, std::function<void()> gestore) {
        platform::Eventi(controllo).OnClick = [gestore = std::move(gestore)](QWidget*) { gestore(); };
    };
    clic(FBtnScegli, [this] { ScegliAudio(); });
    clic(FBtnDestinazioneMidi, [this] { ScegliDestinazioneMidi(); });
    clic(FApriCartella, [this] { ApriCartellaMidi(); });
    clic(FConverti, [this] { AvviaConversione(); });
    clic(FBtnAnnulla, [this] { AnnullaConversione(); });
    clic(FBtnChiudi, [this] { ChiudiForm(); });
    clic(FBtnComponenti, [this] { ControllaGpuNotarel(); });
    clic(FSf2Browse, [this] { ScegliSoundFont(); });
    clic(FAnteprima, [this] { AvviaAnteprima(); });
    clic(FPause, [this] { PausaAnteprima(); });
    clic(FStop, [this] { StopAnteprima(); });
    clic(LblSchedaMidi, [this] { SelezionaScheda(0); });
    clic(LblSchedaCorrezioni, [this] { SelezionaScheda(1); });
    clic(LblSchedaAudio, [this] { SelezionaScheda(2); });
    connect(FSalvaMute, &QPushButton::clicked, this, platform::Protetto([this] { SalvaMidiConMute(); }));
    connect(FBtnAnalisi, &QPushButton::clicked, this, platform::Protetto([this] { AnalizzaMidi(); }));
    connect(FAudioPath, &QLineEdit::textChanged, this, platform::Protetto([this] { AggiornaStato(); }));
    connect(FOutputPath, &QLineEdit::textChanged, this, platform::Protetto([this] { AggiornaStato(); }));
    connect(FCanali, &QListWidget::currentRowChanged, this, platform::Protetto([this] { CanaleSelezionato(); }));
    connect(FCanali, &QListWidget::itemChanged, this, platform::Protetto([this] { AggiornaCanaliInAnteprima(FCanali); }));
    connect(FProgrammaCanaleCombo, &QComboBox::currentIndexChanged, this,
            platform::Protetto([this] { ModificaCanale(FProgrammaCanaleCombo); }));
    connect(FTrasposizioneCanaleCombo, &QComboBox::currentIndexChanged, this,
            platform::Protetto([this] { ModificaCanale(FTrasposizioneCanaleCombo); }));
    connect(FVolumeCanaleTrack, &QSlider::valueChanged, this, platform::Protetto([this] { ModificaCanale(FVolumeCanaleTrack); }));
    for (QCheckBox* c : {FOptCanali, FOptVolumeMidi, FOptTonalitaMidi, FOptProgrammaGM, FOptStileMidi,
                         FOptRiverberoMidi, FOptKitBatteriaMidi}) {
        connect(c, &QCheckBox::clicked, this, platform::Protetto([this, c] { AggiornaCanaliInAnteprima(c); }));
    }
    for (QComboBox* c : {FStileMidiCombo, FRiverberoMidiCombo, FKitBatteriaCombo}) {
        connect(c, &QComboBox::currentIndexChanged, this, platform::Protetto([this, c] { AggiornaCanaliInAnteprima(c); }));
    }
    connect(FCorrezioniAvanzate, &QListWidget::itemChanged, this, platform::Protetto([this] { CorrezioneAvanzataCambiata(); }));
    connect(FOptSoundFont, &QCheckBox::clicked, this, platform::Protetto([this] { ImpostazioniGeneraliCambiate(); }));
    connect(FSf2Path, &QLineEdit::textChanged, this, platform::Protetto([this] { ImpostazioniGeneraliCambiate(); }));
    connect(FTimerTempoResiduo, &QTimer::timeout, this, platform::Protetto([this] { AggiornaTempoResiduo(); }));
    connect(FTimerAnteprima, &QTimer::timeout, this, platform::Protetto([this] { AggiornaAnteprima(); }));
    connect(FTimerStileBottoni, &QTimer::timeout, this, platform::Protetto([this] { AggiornaStileBottoni(); }));
}

void TFormTrasformaAudioMidi::SelezionaScheda(int pagina) {
    Pagine->setCurrentIndex(pagina);
    AggiornaStileSchede();
}

void TFormTrasformaAudioMidi::AggiornaStileSchede() {
    QLabel* etichette[3] = {LblSchedaMidi, LblSchedaCorrezioni, LblSchedaAudio};
    for (int i = 0; i < 3; ++i) {
        const bool attiva = i == Pagine->currentIndex();
        QPalette tavolozza = etichette[i]->palette();
        tavolozza.setColor(QPalette::Window, attiva ? TemaAcc : TemaChip);
        tavolozza.setColor(QPalette::WindowText, attiva ? QColor(Qt::white) : TemaAcc);
        etichette[i]->setPalette(tavolozza);
        QFont font = etichette[i]->font();
        font.setPixelSize(Sc(13));
        font.setBold(true);
        etichette[i]->setFont(font);
    }
}

void TFormTrasformaAudioMidi::RiallineaSchede() {
    const int w = (Pagine->width() - Sc(12)) / 3;
    if (w < Sc(40)) return;
    const int x = Pagine->x();
    LblSchedaMidi->setGeometry(x, LblSchedaMidi->y(), w, LblSchedaMidi->height());
    LblSchedaCorrezioni->setGeometry(x + w + Sc(6), LblSchedaCorrezioni->y(), w, LblSchedaCorrezioni->height());
    const int sinistra = x + 2 * w + Sc(12);
    LblSchedaAudio->setGeometry(sinistra, LblSchedaAudio->y(), x + Pagine->width() - sinistra,
                                LblSchedaAudio->height());
}

void TFormTrasformaAudioMidi::RiallineaCanali() {
    const int w = GruppoCanali->contentsRect().width() - Sc(32);
    if (w < Sc(40)) return;
    for (QWidget* c : std::initializer_list<QWidget*>{LblCanali, FCanali, FSalvaMute}) {
        c->setGeometry(Sc(16), c->y(), w, c->height());
    }
}

void TFormTrasformaAudioMidi::ColoraBottonePrimario(platform::Pannello* bottone) {
    TemaStilePulsante(bottone, bottone->isEnabled() ? TemaAcc : QColor(175, 184, 157), Qt::white, 0);
}

void TFormTrasformaAudioMidi::ColoraBottoneSecondario(platform::Pannello* bottone) {
    TemaStilePulsante(bottone, TemaChip, bottone->isEnabled() ? TemaAcc : QColor(159, 165, 153), 0);
}

void TFormTrasformaAudioMidi::AggiornaStileBottoni() {
    for (platform::Pannello* p : {FBtnScegli, FBtnDestinazioneMidi, FSf2Browse, FConverti, FAnteprima, FBtnChiudi}) {
        ColoraBottonePrimario(p);
    }
    for (platform::Pannello* p : {FPause, FStop, FBtnAnnulla, FApriCartella, FBtnComponenti}) {
        ColoraBottoneSecondario(p);
    }
}

bool TFormTrasformaAudioMidi::eventFilter(QObject* oggetto, QEvent* evento) {
    if (oggetto == FTimeline) {
        const auto* mouse = dynamic_cast<QMouseEvent*>(evento);
        const bool sinistro = mouse != nullptr && (mouse->button() == Qt::LeftButton || mouse->buttons() & Qt::LeftButton);
        switch (evento->type()) {
            case QEvent::Paint:
                platform::GestisciErrori([this] { TimelinePaint(); });
                return true;
            case QEvent::MouseButtonPress:
                if (sinistro) platform::GestisciErrori([&] { TimelineMouseDown(mouse->position().toPoint().x()); });
                return true;
            case QEvent::MouseMove:
                if (sinistro) platform::GestisciErrori([&] { TimelineMouseMove(mouse->position().toPoint().x()); });
                return true;
            case QEvent::MouseButtonRelease:
                platform::GestisciErrori([&] { SeekAnteprima(mouse->position().toPoint().x()); });
                return true;
            default:
                break;
        }
    }
    if (evento->type() == QEvent::Resize) {
        if (oggetto == GruppoCanali) RiallineaCanali();
        if (oggetto == GruppoOpzioni) RiallineaSchede();
    }
    return QWidget::eventFilter(oggetto, evento);
}

void TFormTrasformaAudioMidi::Stato(const std::string& italiano, const std::string& inglese) {
    FStatus->setText(Q(TestoLingua(italiano, inglese)));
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
