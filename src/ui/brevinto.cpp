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

#include "lyrics/qt/velisto.h"
#include "midi/evento_midi.h"
#include "balance/riferimento_sfz.h"
#include "pipeline/calibrazione_sfz.h"
#include "pipeline/fine_export.h"
#include "ui/calibrazione_cartella_sfz.h"
#include "ui/opzioni.h"
#include "services/lingua_avvio.h"
#include "services/messaggi.h"
#include "services/operazioni_in_corso.h"
#include "services/percorsi_programmi.h"
#include "services/aiuto.h"
#include "services/archivio.h"
#include "services/cartelle.h"
#include "services/riverberi_ir.h"
#include "platform/dialoghi.h"
#include "analysis/stato_proteggi_canto.h"
#include "settings/impostazioni_effettive.h"
#include "services/lingua.h"
#include "services/sidecar.h"
#include "services/log_diagnosi.h"
#include "pipeline/configurazione_sidecar.h"
#include "pipeline/controlli_render.h"
#include "pipeline/opzioni_brano.h"
#include "ui/proposte_finestra.h"
#include "ui/brevinto/pannello_canali.h"
#include "pipeline/griglia_canali.h"
#include "pipeline/kit_sfz.h"
#include "audio/motore_sfizz.h"
#include "platform/qt/apertura_finestra.h"
#include "soundfonts/sonde_anticipate.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/cede_ui.h"
#include "platform/qt/tema.h"
#include "platform/testo_ascii.h"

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
      cb_riverberoIR(new QComboBox(this)),
      tb_tonalita(new QSlider(Qt::Horizontal, this)),
      tb_drumintens(new QSlider(Qt::Horizontal, this)),
      tb_volume(new QSlider(Qt::Horizontal, this)),
      tb_chmute(new QSlider(Qt::Horizontal, this)),
      tb_chmute2ch(new QSlider(Qt::Horizontal, this)),
      lton(new QLabel(this)),
      ldrum(new QLabel(this)),
      lvol(new QLabel(this)),
      lmute(new QLabel(this)),
      lmute1(new QLabel(this)),
      cb_drumkit(new QComboBox(this)),
      cb_riverbatt(new QCheckBox(this)),
      RadioGroupMotore(new QGroupBox(this)),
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
    CreaControlli();

    f_midikar->setObjectName(QStringLiteral("f_midikar"));
    f_midikar->Filtri = {{"File MIDI/KAR", {"mid", "midi", "kar", "MID", "Mid", "MIDI", "KAR", "Kar"}},
                         {"Tutti i file", {"*"}}};
    f_midikar->OnChange = [this](QObject* mittente) { FileNameEditChange(mittente); };
    Label1->setObjectName(QStringLiteral("Label1"));
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ArchivioMenu = PopupMenu1->addAction(QString());
    ArchivioMenu->setObjectName(QStringLiteral("ArchivioMenu"));
    connect(ArchivioMenu, &QAction::triggered, this, platform::Protetto([this] { ArchivioBraniClick(); }));
    AiutoMenu->setObjectName(QStringLiteral("AiutoMenu"));
    PopupMenu1->addAction(AiutoMenu);
    connect(AiutoMenu, &QAction::triggered, this, platform::Protetto([this] { AiutoClick(); }));
    CreaMenuPrincipale();
    ImpostaCartelleIniziali();
    HookTestiSync = [this](double secondi) { AggiornaTestiSync(secondi); };

    setWindowTitle(QStringLiteral("Brevinto"));
    TemaApplicaGenerico(this);
    TemaCampoFile(f_midikar, 0, 0, Sc(346));
    TemaCampoFile(f_sf2, 0, 0, Sc(346));
    // The channel panel opens when the window is first shown.
    P_sf2->hide();
    try {
        CaricaImpostazioni();
    } catch (const std::exception& e) {
        // A settings file that cannot be read must not keep the program from starting: the
        // window keeps its defaults and says why.
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
    }
    AggiornaComboBoxConfig();
    P_sf2->MutoPrecedente = tb_chmute->value();
    P_sf2->Muto2Precedente = tb_chmute2ch->value();
    cb_configsf2Change();
    RadioGroupMotoreClick(false);
    AggiornaValoriTrackbar();
    AggiornaStato(false);
    Label10->clear();
    ApplicaLayoutModerno(AreaDiLavoro());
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

    const auto slider = [](QSlider* s, const char* nome, int minimo, int massimo, int valore) {
        s->setObjectName(QString::fromLatin1(nome));
        s->setRange(minimo, massimo);
        s->setValue(valore);
    };
    slider(tb_tonalita, "tb_tonalita", -24, 24, 0);
    slider(tb_drumintens, "tb_drumintens", 0, 200, 90);
    slider(tb_volume, "tb_volume", 1, 100, 90);
    slider(tb_chmute, "tb_chmute", 0, 16, 4);
    slider(tb_chmute2ch, "tb_chmute2ch", 0, 16, 0);
    int y = Sc(140);
    const std::pair<QSlider*, QLabel*> coppie[] = {{tb_tonalita, lton}, {tb_drumintens, ldrum}, {tb_volume, lvol},
                                                   {tb_chmute, lmute}, {tb_chmute2ch, lmute1}};
    const char* nomiValori[] = {"lton", "ldrum", "lvol", "lmute", "lmute1"};
    for (size_t i = 0; i < std::size(coppie); ++i) {
        auto [barra, valore] = coppie[i];
        barra->setGeometry(Sc(24), y, Sc(240), Sc(22));
        valore->setObjectName(QString::fromLatin1(nomiValori[i]));
        valore->setGeometry(Sc(270), y, Sc(84), Sc(22));
        connect(barra, &QSlider::valueChanged, this, platform::Protetto([this] {
            AggiornaValoriTrackbar();
            SalvaImpostazioni();
        }));
        y += Sc(28);
    }
    for (QSlider* barra : {tb_chmute, tb_chmute2ch})
        connect(barra, &QSlider::valueChanged, this, platform::Protetto([this] { P_sf2->SincronizzaMuteGrigliaDaSliders(); }));
    connect(tb_tonalita, &QSlider::valueChanged, this, platform::Protetto([this] { AllineaOttavaBassi(); }));
    CreaControlliBatteria();
    CreaEtichette();

    RadioGroupMotore->setObjectName(QStringLiteral("RadioGroupMotore"));
    auto* righe = new QHBoxLayout(RadioGroupMotore);
    for (const char* voce : {"MediumQuality sf2", "MaximizeQuality sf2"})
        righe->addWidget(new QRadioButton(QString::fromLatin1(voce), RadioGroupMotore));
    if (IsSfizzAvailable()) righe->addWidget(new QRadioButton(QStringLiteral("HigherQuality sfz"), RadioGroupMotore));
    RadioGroupMotore->findChildren<QRadioButton*>().front()->setChecked(true);
    for (QRadioButton* voce : RadioGroupMotore->findChildren<QRadioButton*>())
        connect(voce, &QRadioButton::clicked, this, platform::Protetto([this] { RadioGroupMotoreClick(true); }));
    RadioGroupMotore->setGeometry(Sc(360), Sc(140), Sc(220), Sc(90));

    cb_riverberoIR->setObjectName(QStringLiteral("cb_riverberoIR"));
    ComboRiverberoNellaLingua();
    cb_riverberoIR->setCurrentIndex(0);
    connect(cb_riverberoIR, &QComboBox::currentIndexChanged, this, platform::Protetto([this] { SalvaImpostazioni(); }));
    cb_riverberoIR->setGeometry(Sc(360), Sc(240), Sc(220), Sc(24));

    P_sf2->PreparaGriglia();

    bt_creafileaudio->setObjectName(QStringLiteral("bt_creafileaudio"));
    bt_creafileaudio->setGeometry(Sc(132), Sc(300), Sc(104), Sc(36));
    connect(bt_creafileaudio, &QPushButton::clicked, this, platform::Protetto([this] { bt_creafileaudioClick(); }));
    bt_stoppreascolta->setObjectName(QStringLiteral("bt_stoppreascolta"));
    bt_stoppreascolta->setGeometry(Sc(240), Sc(300), Sc(100), Sc(36));
    connect(bt_stoppreascolta, &QPushButton::clicked, this, platform::Protetto([this] { bt_stoppreascoltaClick(); }));
    CreaControlliLettore();
    CreaControlliPreascolto();
    CreaPulsantiFinestra();
    P_sf2->CreaControlli();

    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setGeometry(Sc(24), Sc(350), Sc(560), Sc(16));
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setGeometry(Sc(24), Sc(372), Sc(560), Sc(20));
    CreaControlliFinestre();
}

void TFbrevinto::CreaControlliBatteria() {
    cb_drumkit->setObjectName(QStringLiteral("cb_drumkit"));
    cb_drumkit->setGeometry(Sc(360), Sc(272), Sc(160), Sc(24));
    cb_riverbatt->setObjectName(QStringLiteral("cb_riverbatt"));
    cb_riverbatt->setGeometry(Sc(524), Sc(272), Sc(80), Sc(24));
    PopolaKitBatteria(GetLanguage() == langEN);
    connect(cb_riverbatt, &QCheckBox::toggled, this, platform::Protetto([this] {
        StatoProteggiCanto().BatteriaSenzaRiverbero = BatteriaSenzaRiverberoScelta();
        SalvaImpostazioni();
    }));
}

void TFbrevinto::AllineaComboBatteria() { PopolaKitBatteria(GetLanguage() == langEN); }

void TFbrevinto::PopolaKitBatteria(bool inglese) {
    const int32_t scelta = cb_drumkit->currentIndex();
    const TTestiGriglia griglia = P_sf2->TestiGriglia();
    kitSfz_ = RaccogliSfzBatteria(CellaBatteriaGriglia(griglia), PercorsoIni);
    disconnect(cb_drumkit, &QComboBox::currentIndexChanged, this, nullptr);
    cb_drumkit->clear();
    for (const auto& voce : VociKitBatteria(inglese, IndiceMotore() == 2, kitSfz_))
        cb_drumkit->addItem(QString::fromStdString(voce));
    cb_drumkit->setCurrentIndex(scelta >= 0 && scelta < kPrimaVoceKitSfz ? scelta : 0);
    if (IndiceMotore() == 2) {
        const int32_t voceSfz = VoceKitSfzDellaCella(griglia, kitSfz_);
        if (voceSfz >= 0) cb_drumkit->setCurrentIndex(voceSfz);
    }
    connect(cb_drumkit, &QComboBox::currentIndexChanged, this, platform::Protetto([this] { cb_drumkitChange(); }));
    const std::string prima = cb_drumkit->itemText(0).toStdString();
    cb_drumkit->setToolTip(QString::fromStdString(
        inglese ? "Drum kit (channel 10). \"" + prima +
                      "\" keeps the MIDI's own kit (or the one chosen by the style). If the SoundFont has no such kit, "
                      "the Standard one plays."
                : "Kit della batteria (canale 10). \"" + prima +
                      "\" lascia il kit del MIDI (o quello deciso dallo stile). Se il SoundFont non ha il kit scelto "
                      "suona lo Standard."));
    cb_riverbatt->setText(QString::fromLatin1(inglese ? "Reverb" : "Riverbero"));
    cb_riverbatt->setToolTip(QString::fromLatin1(
        inglese ? "Reverb on the drums. Off = dry drums. Applies to SoundFont (sf2) drums; sfz kits may carry their "
                  "own ambience."
                : "Riverbero sulla batteria. Spento = batteria asciutta. Vale per le batterie SoundFont (sf2); i kit "
                  "sfz possono avere un ambiente proprio."));
}

void TFbrevinto::cb_drumkitChange() {
    TTestiGriglia griglia = P_sf2->TestiGriglia();
    if (griglia.Righe.size() > 11 && griglia.Colonne > 1 &&
        ApplicaVoceKitGriglia(griglia, cb_drumkit->currentIndex(), kitSfz_)) {
        P_sf2->MostraGriglia(griglia);
        SalvaSidecarGrigliaSilenzioso(f_midikar->FileName(), griglia);
    }
    StatoProteggiCanto().KitBatteriaGlobale = KitBatteriaScelto();
    StatoProteggiCanto().BatteriaSenzaRiverbero = BatteriaSenzaRiverberoScelta();
    SalvaImpostazioni();
}

void TFbrevinto::RadioGroupMotoreClick(bool daClic) {
    // At once, not queued: probes for an engine no longer chosen stop before anything else runs.
    AnticipaSondeDelBrano();
    if (daClic)
        platform::AccodaChiamata(this, [this] { ApplicaCambioMotore(); });
    else
        ApplicaCambioMotore();
}

void TFbrevinto::ApplicaCambioMotore() {
    AllineaComboBatteria();
    AggiornaDisponibilitaIR(Job.InElaborazione || Job.InRiproduzione);
    const std::string midi = f_midikar->FileName();
    std::error_code ec;
    if (midi.empty() || !std::filesystem::is_regular_file(midi, ec)) return;
    TTestiGriglia griglia = P_sf2->TestiGriglia();
    P_sf2->AggiornaInfoTracceGriglia(griglia);
    P_sf2->MostraGriglia(griglia);
    SalvaImpostazioni();
}

void TFbrevinto::AllineaOttavaBassi() {
    const std::string midi = f_midikar->FileName();
    std::error_code ec;
    TCanaliInfoArray info{};
    if (midi.empty() || !std::filesystem::is_regular_file(midi, ec) || !AnalizzaMidiCanali(midi, info)) return;
    AllineaOttavaBassi(info);
}

void TFbrevinto::AllineaOttavaBassi(const TCanaliInfoArray& info) {
    const std::string midi = f_midikar->FileName();
    std::error_code ec;
    TTestiGriglia griglia = P_sf2->TestiGriglia();
    if (griglia.Colonne <= 5 || griglia.Righe.size() < 18 || midi.empty() ||
        !std::filesystem::is_regular_file(midi, ec))
        return;
    const std::array<TConteggiNote, 16> conteggi = ConteggiNoteBassi(midi, info);
    std::string righe;
    const TTestiGriglia prima = griglia;
    AllineaOttavaBassiGriglia(midi, griglia, info, conteggi, tb_tonalita->value(), memoriaBassi_, righe);
    if (griglia.Righe != prima.Righe) P_sf2->MostraGriglia(griglia);
    if (righe.empty() || InCreazione) return;
    const bool en = GetLanguage() == langEN;
    platform::MostraMessaggio(
        (en ? "With the chosen key, the bass would play mostly below C2, out of the instrument's useful range (it "
              "booms and sounds out of tune). Its octave has been raised:\n"
            : "Con la tonalita' scelta il basso suonerebbe per lo piu' sotto il Do2, fuori dall'estensione utile "
              "dello strumento (rimbomba e sembra stonato). La sua ottava e' stata alzata:\n") +
            righe,
        platform::TipoMessaggio::tmInformazione, en ? "Bass octave" : "Ottava del basso");
}

int32_t TFbrevinto::KitBatteriaScelto() const { return KitDaVoce(cb_drumkit->currentIndex()); }

bool TFbrevinto::BatteriaSenzaRiverberoScelta() const { return !cb_riverbatt->isChecked(); }

void TFbrevinto::ImpostaKitBatteria(int32_t programma) {
    const int32_t voce = VoceDaKit(programma);
    if (voce < cb_drumkit->count()) cb_drumkit->setCurrentIndex(voce);
    StatoProteggiCanto().KitBatteriaGlobale = KitBatteriaScelto();
}

void TFbrevinto::AggiornaValoriTrackbar() {
    const bool en = GetLanguage() == langEN;
    lton->setText(QString::fromStdString(TestoTonalita(tb_tonalita->value(), en)));
    lmute->setText(QString::fromStdString(TestoCanaleMuto(tb_chmute->value(), en)));
    lmute1->setText(QString::fromStdString(TestoCanaleMuto(tb_chmute2ch->value(), en)));
    lvol->setText(QString::number(tb_volume->value()) + QStringLiteral("%"));
    ldrum->setText(QString::number(tb_drumintens->value()) + QStringLiteral("%"));
}

void TFbrevinto::AggiornaDisponibilitaIR(bool occupato) {
    bool riverbero = true;
    try {
        riverbero = CaricaImpostazioniEffettive(PercorsoIni, f_midikar->FileName(), false).UsaRiverbero;
    } catch (const std::exception&) {
        // An unreadable settings file leaves the combo as the defaults would.
    }
    cb_riverberoIR->setEnabled(riverbero && !occupato && IndiceMotore() != 2);
}

void TFbrevinto::AllineaGrigliaAlMotore() {
    AllineaOttavaBassi();
    ControllaStileNelLog();
    const std::string midi = f_midikar->FileName();
    std::error_code ec;
    if (midi.empty() || !std::filesystem::is_regular_file(midi, ec)) return;
    if (InfoGrigliaDaAggiornare) {
        TTestiGriglia griglia = P_sf2->TestiGriglia();
        P_sf2->AggiornaInfoTracceGriglia(griglia);
        P_sf2->MostraGriglia(griglia);
        InfoGrigliaDaAggiornare = false;
    }
    const int32_t motore = IndiceMotore();
    if (motore == P_sf2->MotoreGriglia) return;
    LogDiagnosi("AllineaGrigliaAlMotore: griglia adattata al motore " + std::to_string(P_sf2->MotoreGriglia) +
                ", ora motore " + std::to_string(motore) + " -> riallineo");
    TTestiGriglia griglia = P_sf2->TestiGriglia();
    P_sf2->AggiornaInfoTracceGriglia(griglia);
    P_sf2->MostraGriglia(griglia);
    P_sf2->MotoreGriglia = motore;
}

int32_t TFbrevinto::IndiceMotore() const {
    const auto voci = RadioGroupMotore->findChildren<QRadioButton*>();
    for (int32_t i = 0; i < static_cast<int32_t>(voci.size()); ++i)
        if (voci[i]->isChecked()) return i;
    return -1;
}

TControlliCreaFile TFbrevinto::ControlliJob(const TTestiGriglia& griglia) const {
    TControlliCreaFile controlli;
    controlli.TestoMidi = f_midikar->FileName();
    controlli.TestoSf2 = f_sf2->FileName();
    controlli.Motore = std::max(IndiceMotore(), 0);
    controlli.Volume = tb_volume->value();
    controlli.Tonalita = tb_tonalita->value();
    controlli.Muto1 = tb_chmute->value();
    controlli.Muto2 = tb_chmute2ch->value();
    controlli.IntensitaBatteria = tb_drumintens->value();
    controlli.IndiceRiverbero = cb_riverberoIR->currentIndex();
    controlli.ListaIR = &ListaIR;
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
    finestra.MotoreCorrente = [this] { return std::max(IndiceMotore(), 0); };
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
    for (QWidget* w : std::initializer_list<QWidget*>{tb_tonalita, tb_volume, tb_drumintens, tb_chmute, tb_chmute2ch,
                                                       f_midikar, f_sf2, bt_preascolta, bt_creafileaudio, RadioGroupMotore,
                                                       cb_configsf2, bt_configcanali})
        if (w) w->setEnabled(!occupato);
    AggiornaDisponibilitaIR(occupato);
    for (QWidget* w : {bt_indietro30, bt_avanti30})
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
        SalvaImpostazioni();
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

void TFbrevinto::AiutoClick() { ApriHelp("brevinto.html", ""); }
