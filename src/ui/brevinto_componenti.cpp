// The Brevinto window's captions and command panels, made once with the window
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
#include "ui/brevinto/pannello_canali.h"
#include "ui/brevinto/nuovi_controlli.h"
#include "platform/qt/chiamate_accodate.h"

namespace {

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
    connect(bt_configcanali, &QPushButton::clicked, this, platform::Protetto([this] { P_sf2->ToggleConfigCanali(); }));
    bt_esportaMidi = NuovoPulsante(this, "bt_esportaMidi");
    bt_esportaMidi->setToolTip(
        QStringLiteral("Salva NomeBrano_corretto.mid con correzioni, umanizzazione e impostazioni del form."));
    connect(bt_esportaMidi, &QPushButton::clicked, this, platform::Protetto([this] { bt_esportaMidiClick(); }));
}
