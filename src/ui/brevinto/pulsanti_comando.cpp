/*
 * Creates the window's command buttons and connects their clicks to the methods that do the work;
 * no command is carried out here. Three buttons already belong to the window and only receive a
 * caption label, while the other seven are made in the constructor. The handlers reach the
 * window's parts, such as its menu and style objects, when a click arrives, so those parts need
 * not exist while this object is being built.
 */
#include "ui/brevinto/pulsanti_comando.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>

#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/controlli.h"
#include "platform/qt/tema.h"
#include "services/lingua_avvio.h"
#include "ui/brevinto.h"
#include "ui/brevinto/menu_principale.h"
#include "ui/brevinto/nuovi_controlli.h"
#include "ui/brevinto/pannello_canali.h"
#include "ui/brevinto/stile_brano.h"
#include "ui/brevinto/testi_sincronizzati.h"

namespace {

// The caption of a panel used as a button lives in a label of its own, which lets the
// clicks through to the panel.
QLabel* EtichettaPulsante(QPushButton* pulsante) {
    // The button's own text is emptied so that it is not drawn under the label. The label is the
    // button's child and is deleted with it; a button named "x" gives a label named "xLbl".
    pulsante->setText(QString());
    auto* etichetta = new QLabel(pulsante);
    etichetta->setObjectName(pulsante->objectName() + QStringLiteral("Lbl"));
    etichetta->setAttribute(Qt::WA_TransparentForMouseEvents);
    etichetta->setAlignment(Qt::AlignCenter);
    return etichetta;
}

}  // namespace

// The window's preview, stop and create buttons must exist before this runs, since the
// initialisers use them at once. The window is the parent and so owns this object.
TPulsantiComando::TPulsantiComando(TFbrevinto& finestra)
    : QObject(&finestra),
      bt_preascoltaLbl(EtichettaPulsante(finestra.bt_preascolta)),
      bt_stoppreascoltaLbl(EtichettaPulsante(finestra.bt_stoppreascolta)),
      bt_creafileaudioLbl(EtichettaPulsante(finestra.bt_creafileaudio)),
      bt_apriCartellaMidi(NuovoPulsante(&finestra, "bt_apriCartellaMidi")),
      bt_testiSync(NuovoPulsante(&finestra, "bt_testiSync")),
      bt_sceltaStile(NuovoPulsante(&finestra, "bt_sceltaStile")),
      bt_regoleAudio(NuovoPulsante(&finestra, "bt_regoleAudio")),
      bt_opzioni(NuovoPulsante(&finestra, "bt_opzioni")),
      bt_configcanali(NuovoPulsante(&finestra, "bt_configcanali")),
      bt_esportaMidi(NuovoPulsante(&finestra, "bt_esportaMidi")) {
    setObjectName(QStringLiteral("PulsantiComando"));
    // The lambdas copy this pointer. Capturing the local variable by reference would leave them
    // with a dead reference once the constructor returns.
    TFbrevinto* f = &finestra;
    bt_apriCartellaMidi->setToolTip(
        QStringLiteral("Apre nel Finder/Esplora risorse la cartella del file MIDI caricato."));
    connect(bt_apriCartellaMidi, &QPushButton::clicked, this,
            platform::Protetto([f] { f->Menu->BT_ApriCartellaMidiClick(); }));
    connect(bt_testiSync, &QPushButton::clicked, this, platform::Protetto([f] { f->TestiSync->BT_TestiSyncClick(); }));
    connect(bt_sceltaStile, &QPushButton::clicked, this, platform::Protetto([f] { f->Stile->bt_sceltaStileClick(); }));
    connect(bt_regoleAudio, &QPushButton::clicked, this, platform::Protetto([f] { f->BT_CorrFamiglieMainClick(); }));
    connect(bt_opzioni, &QPushButton::clicked, this, platform::Protetto([f] { f->bt_opzioniClick(); }));
    connect(bt_configcanali, &QPushButton::clicked, this, platform::Protetto([f] { f->P_sf2->ToggleConfigCanali(); }));
    bt_esportaMidi->setToolTip(
        QStringLiteral("Salva NomeBrano_corretto.mid con correzioni, umanizzazione e impostazioni del form."));
    connect(bt_esportaMidi, &QPushButton::clicked, this, platform::Protetto([f] { f->bt_esportaMidiClick(); }));
}
