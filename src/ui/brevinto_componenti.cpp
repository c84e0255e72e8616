// The Brevinto window's captions, command panels and channel panel, made once with the window
// and placed by the run-time layout.
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>

#include "platform/qt/controlli.h"
#include "platform/qt/tema.h"
#include "services/lingua_avvio.h"
#include "ui/brevinto.h"
#include "platform/qt/chiamate_accodate.h"

namespace {

QLabel* NuovaEtichetta(QWidget* genitore, const char* nome) {
    auto* etichetta = new QLabel(genitore);
    etichetta->setObjectName(QString::fromLatin1(nome));
    return etichetta;
}

QPushButton* NuovoPulsante(QWidget* genitore, const char* nome) {
    auto* pulsante = new QPushButton(genitore);
    pulsante->setObjectName(QString::fromLatin1(nome));
    return pulsante;
}

// The caption of a panel used as a button lives in a label of its own, which lets the
// clicks through to the panel.
QLabel* EtichettaPulsante(QPushButton* pulsante) {
    pulsante->setText(QString());
    auto* etichetta = new QLabel(pulsante);
    etichetta->setObjectName(pulsante->objectName() + QStringLiteral("Lbl"));
    etichetta->setAttribute(Qt::WA_TransparentForMouseEvents);
    etichetta->setAlignment(Qt::AlignCenter);
    return etichetta;
}

}  // namespace

void TFbrevinto::CreaEtichette() {
    Label2 = NuovaEtichetta(this, "Label2");
    Image1 = NuovaEtichetta(this, "Image1");
    Image1->setScaledContents(true);
    Image1->setText(TemaGlifo(0));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet(QStringLiteral("color:#2f7d6b;font-size:28px;"));
    Label4 = NuovaEtichetta(this, "Label4");
    Label5 = NuovaEtichetta(this, "Label5");
    Label6 = NuovaEtichetta(this, "Label6");
    Label7 = NuovaEtichetta(this, "Label7");
    Label8 = NuovaEtichetta(this, "Label8");
    Label9 = NuovaEtichetta(this, "Label9");
    Label11 = NuovaEtichetta(this, "Label11");
    LabelDrumKit = NuovaEtichetta(this, "LabelDrumKit");
    cb_configsf2 = new QComboBox(this);
    cb_configsf2->setObjectName(QStringLiteral("cb_configsf2"));
    connect(cb_configsf2, &QComboBox::currentIndexChanged, this, platform::Protetto([this] { cb_configsf2Change(); }));
}

void TFbrevinto::CreaPulsantiFinestra() {
    bt_preascoltaLbl = EtichettaPulsante(bt_preascolta);
    bt_stoppreascoltaLbl = EtichettaPulsante(bt_stoppreascolta);
    bt_creafileaudioLbl = EtichettaPulsante(bt_creafileaudio);
    bt_apriCartellaMidi = NuovoPulsante(this, "bt_apriCartellaMidi");
    bt_apriCartellaMidi->setToolTip(QStringLiteral("Apre nel Finder/Esplora risorse la cartella del file MIDI caricato."));
    connect(bt_apriCartellaMidi, &QPushButton::clicked, this, platform::Protetto([this] { BT_ApriCartellaMidiClick(); }));
    bt_testiSync = NuovoPulsante(this, "bt_testiSync");
    connect(bt_testiSync, &QPushButton::clicked, this, platform::Protetto([this] { BT_TestiSyncClick(); }));
    bt_sceltaStile = NuovoPulsante(this, "bt_sceltaStile");
    connect(bt_sceltaStile, &QPushButton::clicked, this, platform::Protetto([this] { bt_sceltaStileClick(); }));
    bt_regoleAudio = NuovoPulsante(this, "bt_regoleAudio");
    connect(bt_regoleAudio, &QPushButton::clicked, this, platform::Protetto([this] { BT_CorrFamiglieMainClick(); }));
    bt_opzioni = NuovoPulsante(this, "bt_opzioni");
    connect(bt_opzioni, &QPushButton::clicked, this, platform::Protetto([this] { bt_opzioniClick(); }));
    bt_configcanali = NuovoPulsante(this, "bt_configcanali");
    connect(bt_configcanali, &QPushButton::clicked, this, platform::Protetto([this] { ToggleConfigCanali(); }));
    bt_esportaMidi = NuovoPulsante(this, "bt_esportaMidi");
    bt_esportaMidi->setToolTip(
        QStringLiteral("Salva NomeBrano_corretto.mid con correzioni, umanizzazione e impostazioni del form."));
    connect(bt_esportaMidi, &QPushButton::clicked, this, platform::Protetto([this] { bt_esportaMidiClick(); }));
}

void TFbrevinto::CreaPannelloCanali() {
    auto* pannello = new platform::Pannello(this);
    pannello->setObjectName(QStringLiteral("P_sf2"));
    pannello->ImpostaColore(Qt::white);
    pannello->setFrameShape(QFrame::NoFrame);
    P_sf2 = pannello;
    auto* bordo = new platform::Forma(this);
    bordo->setObjectName(QStringLiteral("BordoPannello"));
    bordo->ImpostaColori(Qt::white, TemaBordo);
    BordoPannello = bordo;
    sg_canaliConfig->setParent(P_sf2);
    Label13 = NuovaEtichetta(P_sf2, "Label13");
    LabelInfoGriglia = NuovaEtichetta(P_sf2, "LabelInfoGriglia");
    bt_preascoltacanale->setParent(P_sf2);
    tb_volcanale = new QSlider(Qt::Horizontal, P_sf2);
    tb_volcanale->setObjectName(QStringLiteral("tb_volcanale"));
    tb_volcanale->setRange(0, 200);
    tb_volcanale->setValue(100);
    connect(tb_volcanale, &QSlider::valueChanged, this, platform::Protetto([this] { tb_volcanaleChange(); }));
    l_volcanale = NuovaEtichetta(P_sf2, "l_volcanale");
    bt_tonpiu = NuovoPulsante(P_sf2, "bt_tonpiu");
    connect(bt_tonpiu, &QPushButton::clicked, this, platform::Protetto([this] { bt_tonpiuClick(); }));
    bt_tonmeno = NuovoPulsante(P_sf2, "bt_tonmeno");
    connect(bt_tonmeno, &QPushButton::clicked, this, platform::Protetto([this] { bt_tonmenoClick(); }));
    bt_salvaConfig = NuovoPulsante(P_sf2, "bt_salvaConfig");
    connect(bt_salvaConfig, &QPushButton::clicked, this, platform::Protetto([this] { bt_salvaConfigClick(); }));
    bt_annullaConfig = NuovoPulsante(P_sf2, "bt_annullaConfig");
    connect(bt_annullaConfig, &QPushButton::clicked, this, platform::Protetto([this] { bt_annullaConfigClick(); }));
    bt_sfogliaConfig = NuovoPulsante(P_sf2, "bt_sfogliaConfig");
    connect(bt_sfogliaConfig, &QPushButton::clicked, this, platform::Protetto([this] { bt_sfogliaConfigClick(); }));
    bt_famiglia = NuovoPulsante(P_sf2, "bt_famiglia");
    connect(bt_famiglia, &QPushButton::clicked, this, platform::Protetto([this] { FamiglieGrigliaClick(); }));
    PopupPannello = new QMenu(this);
    PopupPannello->setObjectName(QStringLiteral("PopupPannello"));
    PopupPannello->addAction(QStringLiteral("Aiuto sezione"), this, platform::Protetto([this] { AiutoSezioneCanaliClick(); }));
    P_sf2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(P_sf2, &QWidget::customContextMenuRequested, this,
            platform::Protetto([this](const QPoint& punto) { PopupPannello->exec(P_sf2->mapToGlobal(punto)); }));
    CreaMenuGriglia();
}

void TFbrevinto::CreaMenuGriglia() {
    PopupGriglia = new QMenu(this);
    PopupGriglia->setObjectName(QStringLiteral("PopupGriglia"));
    PopupGriglia->addAction(QStringLiteral("Rimuovi assegnazione SF2/SFZ (pulisci riga)"), this,
                            platform::Protetto([this] { PulisciRigaCanaleClick(); }));
    UsaSfzFamiglia = PopupGriglia->addAction(QStringLiteral("Usa SFZ della famiglia"), this, platform::Protetto([this] { UsaSFFamigliaClick(1); }));
    UsaSf2Famiglia = PopupGriglia->addAction(QStringLiteral("Usa SF2 della famiglia"), this, platform::Protetto([this] { UsaSFFamigliaClick(2); }));
    MenuSFAlternativi = PopupGriglia->addMenu(QString::fromStdString(TestoLingua(
        "Usa un altro SoundFont della cartella dei SF di famiglia", "Use another SoundFont from the family SoundFont folder")));
    MenuSFAlternativi->setObjectName(QStringLiteral("MenuSFAlternativi"));
    PopupGriglia->addAction(QStringLiteral("Ripristina SoundFont di tutti i canali (come al caricamento)"), this,
                            platform::Protetto([this] { RipristinaSFCanaliClick(); }));
    PopupGriglia->addAction(QStringLiteral("Aiuto sezione"), this, platform::Protetto([this] { AiutoSezioneCanaliClick(); }));
    connect(sg_canaliConfig, &QTableWidget::cellClicked, this, platform::Protetto([this](int riga, int) { sg_canaliConfigSelectCell(riga); }));
    connect(sg_canaliConfig, &QTableWidget::cellDoubleClicked, this,
            platform::Protetto([this](int riga, int colonna) { sg_canaliConfigDblClick(riga, colonna); }));
    sg_canaliConfig->setMouseTracking(true);
    connect(sg_canaliConfig, &QTableWidget::cellEntered, this, platform::Protetto([this](int riga, int) { MostraPercorsoSF(riga); }));
    sg_canaliConfig->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sg_canaliConfig, &QWidget::customContextMenuRequested, this, platform::Protetto([this](const QPoint& punto) {
        const int riga = sg_canaliConfig->rowAt(punto.y());
        sg_canaliConfigMouseDown(riga);
        PopupGriglia->exec(sg_canaliConfig->viewport()->mapToGlobal(punto));
    }));
}
