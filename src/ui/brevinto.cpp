#include "ui/brevinto.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QUrl>
#include <QHBoxLayout>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <utility>

#include "analysis/stato_proteggi_canto.h"
#include "audio/motore_sfizz.h"
#include "balance/riferimento_sfz.h"
#include "lyrics/qt/velisto.h"
#include "midi/evento_midi.h"
#include "pipeline/calibrazione_sfz.h"
#include "pipeline/configurazione_sidecar.h"
#include "pipeline/controlli_render.h"
#include "pipeline/fine_export.h"
#include "pipeline/griglia_canali.h"
#include "pipeline/kit_sfz.h"
#include "pipeline/opzioni_brano.h"
#include "platform/cede_ui.h"
#include "platform/dialoghi.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/tema.h"
#include "platform/testo_ascii.h"
#include "services/aiuto.h"
#include "services/archivio.h"
#include "services/cartelle.h"
#include "services/lingua.h"
#include "services/lingua_avvio.h"
#include "services/log_diagnosi.h"
#include "services/messaggi.h"
#include "services/operazioni_in_corso.h"
#include "services/percorsi_programmi.h"
#include "services/riverberi_ir.h"
#include "services/sidecar.h"
#include "settings/impostazioni_effettive.h"
#include "soundfonts/sonde_anticipate.h"
#include "ui/brevinto/pannello_canali.h"
#include "ui/calibrazione_cartella_sfz.h"
#include "ui/opzioni.h"
#include "ui/proposte_finestra.h"

TFbrevinto* FBrevinto = nullptr;

void PompaEventiUI() { QCoreApplication::processEvents(); }

void TerminaProcessiAllUscita() {
    if (FBrevinto == nullptr) return;
    FBrevinto->ForzaTerminazioneProcesso();
    FBrevinto = nullptr;
}

TFbrevinto::TFbrevinto(QWidget* genitore)
    : QWidget(genitore),
      f_midikar(new platform::CampoFile(this)),
      Label1(new QLabel(this)),
      f_sf2(new platform::CampoFile(this)),
      Label3(new QLabel(this)),
      Suono(new TControlliSuono(*this)),
      P_sf2(new TPannelloCanali(*this)),
      bt_creafileaudio(new QPushButton(this)),
      bt_stoppreascolta(new QPushButton(this)),
      ProgressBar1(new QProgressBar(this)),
      Label10(new QLabel(this)),
      PopupMenu1(new QMenu(this)),
      AiutoMenu(new QAction(this)) {
    FormCreate();
}

TFbrevinto::~TFbrevinto() {
    Job.RichiestaAnnullo = true;
    // The widgets go with the window: only the player's state is reset.
    ::ForzaTerminazioneProcesso(Job, TFinestraLettore{});
    FermaSondeBrano();  // the song's probes measured ahead go with the window
    TogliFinestraOperazioni(foBrevinto);
    if (FBrevinto == this) FBrevinto = nullptr;
}

void TFbrevinto::FormCreate() {
    setObjectName(QStringLiteral("FBrevinto"));
    platform::ApriNelloSchermo(this);
    HookCedeUI = PompaEventiUI;
    CalibrazioneSfzCanali = CalibrazioneSfzDeiCanali;
    OpzioniCalibraBanchiSfz = CalibraCartellaSfz;
    RegistraFinestraOperazioni(foBrevinto, [this] { return OperazioneInCorso(); });
    PercorsoIni = PercorsoIniPrincipale();
    ImpostaPercorsoArchivio(PercorsoIni);
    setAcceptDrops(true);
    for (const std::string* programma : {&PathFFmpeg, &PathFFplay, &PathFluidsynth})
        if (!programma->empty()) AssicuraEseguibile(*programma);
    TestiSync = new TTestiSincronizzati(*this);
    EsportaMidi = new TEsportaMidiBrano(*this);
    Stile = new TStileBrano(*this);
    Impostazioni = new TImpostazioniFinestra(*this);
    Layout = new TLayoutFinestra(*this);
    CreaControlli();

    f_midikar->setObjectName(QStringLiteral("f_midikar"));
    f_midikar->Filtri = {{"File MIDI/KAR", {"mid", "midi", "kar", "MID", "Mid", "MIDI", "KAR", "Kar"}},
                         {"Tutti i file", {"*"}}};
    f_midikar->OnChange = [this](QObject* mittente) { FileNameEditChange(mittente); };
    Label1->setObjectName(QStringLiteral("Label1"));
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ArchivioMenu = PopupMenu1->addAction(QString());
    ArchivioMenu->setObjectName(QStringLiteral("ArchivioMenu"));
    connect(ArchivioMenu, &QAction::triggered, this, platform::Protetto([this] { Menu->ArchivioBraniClick(); }));
    AiutoMenu->setObjectName(QStringLiteral("AiutoMenu"));
    PopupMenu1->addAction(AiutoMenu);
    connect(AiutoMenu, &QAction::triggered, this, platform::Protetto([this] { AiutoFormClick(); }));
    Menu = new TMenuBrevinto(*this);
    Menu->CreaMenuPrincipale();
    Impostazioni->ImpostaCartelleIniziali();
    Lettore->HookTestiSync = [this](double secondi) { TestiSync->AggiornaTestiSync(secondi); };

    setWindowTitle(QStringLiteral("Brevinto"));
    TemaApplicaGenerico(this);
    TemaCampoFile(f_midikar, 0, 0, Sc(346));
    TemaCampoFile(f_sf2, 0, 0, Sc(346));
    // The channel panel opens when the window is first shown.
    P_sf2->hide();
    try {
        Impostazioni->CaricaImpostazioni();
    } catch (const std::exception& e) {
        // A settings file that cannot be read must not keep the program from starting: the
        // window keeps its defaults and says why.
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
    }
    Impostazioni->AggiornaComboBoxConfig();
    P_sf2->MutoPrecedente = Suono->tb_chmute->value();
    P_sf2->Muto2Precedente = Suono->tb_chmute2ch->value();
    Impostazioni->cb_configsf2Change();
    Suono->RadioGroupMotoreClick(false);
    Suono->AggiornaValoriTrackbar();
    AggiornaStato(false);
    Label10->clear();
    Layout->ApplicaLayoutModerno(AreaDiLavoro());
    AggiornaTestiForm();
    InCreazione = false;
}

QRect TFbrevinto::AreaDiLavoro() const {
    const QScreen* schermo = screen() ? screen() : QGuiApplication::primaryScreen();
    return schermo ? schermo->availableGeometry() : QRect(0, 0, 1416, 680);
}

void TFbrevinto::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    platform::GestisciErrori([this] { FormActivate(); });
}

void TFbrevinto::changeEvent(QEvent* evento) {
    QWidget::changeEvent(evento);
    if (evento->type() == QEvent::ActivationChange && isActiveWindow())
        platform::GestisciErrori([this] { FormActivate(); });
}

void TFbrevinto::CreaControlli() {
    f_sf2->setObjectName(QStringLiteral("f_sf2"));
    f_sf2->Filtri = {{"SoundFont/SFZ files", {"sf2", "sfz"}}, {"SoundFont2", {"sf2"}}, {"Sfz", {"sfz"}}};
    f_sf2->OnChange = [this](QObject* mittente) { FileNameEditChange(mittente); };
    Label3->setObjectName(QStringLiteral("Label3"));

    Suono->Prepara();
    Layout->CreaEtichette();

    P_sf2->PreparaGriglia();

    bt_creafileaudio->setObjectName(QStringLiteral("bt_creafileaudio"));
    bt_creafileaudio->setGeometry(Sc(132), Sc(300), Sc(104), Sc(36));
    connect(bt_creafileaudio, &QPushButton::clicked, this, platform::Protetto([this] { bt_creafileaudioClick(); }));
    bt_stoppreascolta->setObjectName(QStringLiteral("bt_stoppreascolta"));
    bt_stoppreascolta->setGeometry(Sc(240), Sc(300), Sc(100), Sc(36));
    connect(bt_stoppreascolta, &QPushButton::clicked, this, platform::Protetto([this] { bt_stoppreascoltaClick(); }));
    Lettore = new TBarraLettore(*this);
    CreaControlliPreascolto();
    Pulsanti = new TPulsantiComando(*this);
    P_sf2->CreaControlli();

    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setGeometry(Sc(24), Sc(350), Sc(560), Sc(16));
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setGeometry(Sc(24), Sc(372), Sc(560), Sc(20));
    Finestre = new TFinestreBrano(*this);
    Finestre->AggiornaFinestrePreascolto();
}

void TFbrevinto::AllineaGrigliaAlMotore() {
    Suono->AllineaOttavaBassi();
    Stile->ControllaStileNelLog();
    const std::string midi = f_midikar->FileName();
    std::error_code ec;
    if (midi.empty() || !std::filesystem::is_regular_file(midi, ec)) return;
    if (InfoGrigliaDaAggiornare) {
        TTestiGriglia griglia = P_sf2->TestiGriglia();
        P_sf2->AggiornaInfoTracceGriglia(griglia);
        P_sf2->MostraGriglia(griglia);
        InfoGrigliaDaAggiornare = false;
    }
    const int32_t motore = Suono->IndiceMotore();
    if (motore == P_sf2->MotoreGriglia) return;
    LogDiagnosi("AllineaGrigliaAlMotore: griglia adattata al motore " + std::to_string(P_sf2->MotoreGriglia) +
                ", ora motore " + std::to_string(motore) + " -> riallineo");
    TTestiGriglia griglia = P_sf2->TestiGriglia();
    P_sf2->AggiornaInfoTracceGriglia(griglia);
    P_sf2->MostraGriglia(griglia);
    P_sf2->MotoreGriglia = motore;
}

TControlliCreaFile TFbrevinto::ControlliJob(const TTestiGriglia& griglia) const {
    TControlliCreaFile controlli;
    controlli.TestoMidi = f_midikar->FileName();
    controlli.TestoSf2 = f_sf2->FileName();
    controlli.Motore = std::max(Suono->IndiceMotore(), 0);
    controlli.Volume = Suono->tb_volume->value();
    controlli.Tonalita = Suono->tb_tonalita->value();
    controlli.Muto1 = Suono->tb_chmute->value();
    controlli.Muto2 = Suono->tb_chmute2ch->value();
    controlli.IntensitaBatteria = Suono->tb_drumintens->value();
    controlli.IndiceRiverbero = Suono->cb_riverberoIR->currentIndex();
    controlli.ListaIR = &Suono->ListaIR;
    controlli.Griglia = &griglia;
    controlli.KitBatteria = KitBatteriaScelto();
    return controlli;
}

void TFbrevinto::bt_creafileaudioClick() {
    const TTestiGriglia griglia = P_sf2->TestiGriglia();
    const TControlliCreaFile controlli = ControlliJob(griglia);
    TFinestraCreaFile finestra;
    finestra.PercorsoIni = PercorsoIni;
    finestra.Stato = [this](const std::string& testo) { Label10->setText(QString::fromStdString(testo)); };
    finestra.TestoStato = [this] { return Label10->text().toStdString(); };
    finestra.Avanzamento = [this](int32_t posizione) { ProgressBar1->setValue(posizione); };
    finestra.AggiornaStato = [this](bool occupato) { AggiornaStato(occupato); };
    finestra.MotoreCorrente = [this] { return std::max(Suono->IndiceMotore(), 0); };
    finestra.ControlliFirma = [this] { return ControlliFirma(); };
    // The job only reads the grid's banks, volumes, mutes and octaves, which the alignment
    // leaves alone, so the copy taken above stays valid.
    finestra.AllineaGriglia = [this] { AllineaGrigliaAlMotore(); };
    finestra.FineExport = [](const std::string& messaggio, const std::string& mp3, const std::string& midi) {
        FineExportConProposta(messaggio, mp3, midi, [](const std::string& audio) {
            if (FVelisto == nullptr) FVelisto = new TFvelisto();
            FVelisto->CaricaDaArchivio(audio);
        });
    };
    try {
        CreaFileAudio(Job, controlli, finestra);
    } catch (const std::exception& e) {
        // The job has cleaned up; an exception must not leave the event loop.
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
    }
}

void TFbrevinto::AggiornaStato(bool occupato) {
    for (QWidget* w : std::initializer_list<QWidget*>{Suono->tb_tonalita, Suono->tb_volume, Suono->tb_drumintens,
                                                      Suono->tb_chmute, Suono->tb_chmute2ch, f_midikar, f_sf2,
                                                      bt_preascolta, bt_creafileaudio, Suono->RadioGroupMotore,
                                                      Impostazioni->cb_configsf2, Pulsanti->bt_configcanali})
        if (w) w->setEnabled(!occupato);
    Suono->AggiornaDisponibilitaIR(occupato);
    for (QWidget* w : {Lettore->bt_indietro30, Lettore->bt_avanti30})
        if (w) w->setEnabled(occupato);
}

void TFbrevinto::FormDropFiles(const std::vector<std::string>& files) {
    std::string midi;
    std::string banco;
    for (const std::string& file : files) {
        const std::string estensione = EstensioneMinuscola(file);
        if (estensione == ".mid" || estensione == ".kar" || estensione == ".midi") midi = file;
        else if (estensione == ".sf2" || estensione == ".sfz") banco = file;
    }
    if (midi.empty() && banco.empty()) {
        platform::MostraMessaggio(
            "Trascina un file .mid/.kar/.midi (per il campo MIDI) oppure .sf2/.sfz (per il SoundFont).");
        return;
    }
    // Setting a field programmatically does not fire its change handler; a drop must.
    if (!midi.empty()) {
        f_midikar->ImpostaFileName(midi);
        FileNameEditChange(f_midikar);
    }
    if (!banco.empty()) {
        f_sf2->ImpostaFileName(banco);
        FileNameEditChange(f_sf2);
    }
}

void TFbrevinto::dragEnterEvent(QDragEnterEvent* evento) {
    if (evento->mimeData()->hasUrls()) evento->acceptProposedAction();
}

void TFbrevinto::dropEvent(QDropEvent* evento) {
    std::vector<std::string> files;
    for (const QUrl& url : evento->mimeData()->urls())
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
    platform::GestisciErrori([this, &files] { FormDropFiles(files); });
    evento->acceptProposedAction();
}

bool TFbrevinto::ChiusuraControllata() {
    if (!OperazioneInCorso()) return true;
    AvvisaOperazioneInCorso();
    return false;
}

void TFbrevinto::FormClose() {
    Job.RichiestaAnnullo = true;
    ForzaTerminazioneProcesso();
    try {
        Impostazioni->SalvaImpostazioni();
    } catch (const std::exception& e) {
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
    }
}

void TFbrevinto::closeEvent(QCloseEvent* evento) {
    if (!ChiusuraControllata()) {
        evento->ignore();
        return;
    }
    FormClose();
    evento->accept();
}

void TFbrevinto::contextMenuEvent(QContextMenuEvent* evento) { PopupMenu1->exec(evento->globalPos()); }

void TFbrevinto::AiutoFormClick() { ApriHelp("brevinto.html", ""); }
