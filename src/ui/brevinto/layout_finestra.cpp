/*
 * Places the window's controls at design coordinates scaled to the work area, and keeps the idle
 * status and song name in the header current. CreaEtichette must run before ApplicaLayoutModerno,
 * which sets ScalaLayout, builds the client area once and then calls the placing methods from top
 * to bottom. PosizionaSezioniSinistra returns the bottom of the left column, from which the action
 * bar and channel panel are measured. The window width is then fitted to the placed controls, and
 * the song name takes what is left of the header.
 */
#include "ui/brevinto/layout_finestra.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/tema.h"
#include "platform/testo_ascii.h"
#include "services/lingua_avvio.h"
#include "ui/brevinto.h"
#include "ui/brevinto/barra_lettore.h"
#include "ui/brevinto/controlli_suono.h"
#include "ui/brevinto/finestre_brano.h"
#include "ui/brevinto/impostazioni_finestra.h"
#include "ui/brevinto/menu_principale.h"
#include "ui/brevinto/nuovi_controlli.h"
#include "ui/brevinto/pannello_canali.h"
#include "ui/brevinto/testi_sincronizzati.h"

namespace fs = std::filesystem;

namespace {

const QColor kAccentoScuro{30, 96, 82};
const QColor kRossoBrano{200, 30, 30};
// The canvas behind the placement numbers: the channel panel ends at 692 + 696 = 1388, and a
// margin of 16 makes 1404.
constexpr int kLarghezzaDesign = 1404;
constexpr int kAltezzaDesign = 632;
// The idle status line in the two languages; a language switch puts one in place of the other.
constexpr const char* kStatoProntoIt = "● Pronto per la conversione";
constexpr const char* kStatoProntoEn = "● Ready to convert";
constexpr int kIntervalloTimerStatoMs = 700;

QString Colore(const QColor& c) { return c.name(QColor::HexRgb); }

// Call it after setGeometry: labels lying directly on the button are stretched to its current rect
// and would not follow a later resize.
void StilePulsanteFinestra(QPushButton* pulsante, const QColor& sfondo, const QColor& testo, int altezzaFont) {
    if (!pulsante) return;
    pulsante->setFlat(true);
    // Each arg call fills the lowest numbered places still free, so the order of the calls is part
    // of the format.
    pulsante->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;font-weight:bold;"
                                           "font-size:%3px;}QPushButton:disabled{color:%4;}"
                                           "QPushButton:pressed{background:%5;}")
                                .arg(Colore(sfondo), Colore(testo))
                                .arg(altezzaFont)
                                .arg(Colore(TemaMut), Colore(ColorePremuto(sfondo))));
    for (QLabel* etichetta : pulsante->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        etichetta->setStyleSheet(QStringLiteral("background:transparent;color:%1;font-weight:bold;font-size:%2px;")
                                     .arg(Colore(testo))
                                     .arg(altezzaFont));
        etichetta->setAlignment(Qt::AlignCenter);
        etichetta->setGeometry(pulsante->rect());
    }
    pulsante->raise();
}

// Caption at (32, y) and value at the column's right, the control below it.
void PosizionaRiga(const TLayoutFinestra& f, int x, int y, QLabel* didascalia, QLabel* valore, QWidget* controllo) {
    // The caption's 190 and the value's 110 add up to the control's 300, so value and control end
    // together: from x = 32 at scale 1 both reach 332.
    TemaEtichetta(didascalia, x, y, f.S(190), f.S(16), TemaTxt, false, -f.S(13), false);
    if (valore) TemaEtichetta(valore, x + f.S(190), y, f.S(110), f.S(16), TemaAcc, true, -f.S(13), true);
    if (auto* barra = qobject_cast<QSlider*>(controllo)) {
        barra->setTickPosition(QSlider::NoTicks);
        barra->setGeometry(x, y + f.S(16), f.S(300), f.S(26));
    } else if (controllo) {
        controllo->setGeometry(x, y + f.S(16), f.S(300), f.S(28));
    }
}

}  // namespace

TLayoutFinestra::TLayoutFinestra(TFbrevinto& finestra) : QObject(&finestra), finestra_(finestra) {
    setObjectName(QStringLiteral("Layout"));
}

void TLayoutFinestra::CreaEtichette() {
    Label2 = NuovaEtichetta(&finestra_, "Label2");
    Image1 = NuovaEtichetta(&finestra_, "Image1");
    Image1->setScaledContents(true);
    Image1->setText(TemaGlifo(0));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet(QStringLiteral("color:#2f7d6b;font-size:28px;"));
    Label4 = NuovaEtichetta(&finestra_, "Label4");
    Label5 = NuovaEtichetta(&finestra_, "Label5");
    Label6 = NuovaEtichetta(&finestra_, "Label6");
    Label7 = NuovaEtichetta(&finestra_, "Label7");
    Label8 = NuovaEtichetta(&finestra_, "Label8");
    Label9 = NuovaEtichetta(&finestra_, "Label9");
    Label11 = NuovaEtichetta(&finestra_, "Label11");
    LabelDrumKit = NuovaEtichetta(&finestra_, "LabelDrumKit");
    finestra_.Impostazioni->CreaComboVersioni();
}

// In the default mode nearbyint rounds halves to even: at scale 1.25, S(18) is 22.5 and gives 22.
// Values are rounded one by one, so S(2) + S(2) is 4 there while S(4) is 5.
int TLayoutFinestra::S(double valore) const { return static_cast<int>(std::nearbyint(valore * ScalaLayout)); }

// Runs while Cliente is still null. Controls given to the window itself after this are not
// gathered into Cliente, and the menu bar must already exist to be handed to the box layout.
void TLayoutFinestra::CreaElementiLayout() {
    Cliente = new QWidget(&finestra_);
    Cliente->setObjectName(QStringLiteral("Cliente"));
    Cliente->setAutoFillBackground(true);
    QPalette tavolozza = Cliente->palette();
    tavolozza.setColor(QPalette::Window, TemaBg);
    Cliente->setPalette(tavolozza);
    // Every control moves into the client area so that the menu bar takes none of its rows.
    for (QWidget* w : finestra_.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Child windows such as dialogs are passed over because setParent would clear their window
        // flags and embed them as plain widgets.
        if (w == Cliente || w == finestra_.Menu->MenuPrincipale || w->isWindow()) continue;
        // setParent hides a widget, so its own hidden flag is read first and restored after.
        // isVisible would not do: it is false for the children of a window not yet shown.
        const bool nascosto = w->isHidden();
        w->setParent(Cliente);
        w->setVisible(!nascosto);
    }
    auto* colonna = new QVBoxLayout(&finestra_);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(0);
    colonna->setMenuBar(finestra_.Menu->MenuPrincipale);
    colonna->addWidget(Cliente);
    // Cards are used by index: 0 is the header, 1 to 3 the first three sections, 4 section five
    // and 5 the action bar. Section four has no card.
    for (int i = 0; i < 9; ++i) {
        auto* card = new platform::Forma(Cliente);
        card->ImpostaColori(Qt::white, TemaBordo);
        cardLayout_.push_back(card);
    }
    LabelSottotitolo = new QLabel(Cliente);
    LabelSottotitolo->setObjectName(QStringLiteral("LabelSottotitolo"));
    LabelNomeBrano = new QLabel(Cliente);
    LabelNomeBrano->setObjectName(QStringLiteral("LabelNomeBrano"));
    for (size_t i = 0; i < TitoliSezione.size(); ++i) {
        auto* chip = new QLabel(QString::number(i + 1), Cliente);
        // PosizionaSezioniSinistra finds the chip again by this name, so the two name patterns
        // must stay equal.
        chip->setObjectName(QStringLiteral("ChipSezione%1").arg(i + 1));
        TitoliSezione[i] = new QLabel(Cliente);
        TitoliSezione[i]->setObjectName(QStringLiteral("TitoloSezione%1").arg(i + 1));
    }
    TimerStato = new QTimer(this);
    TimerStato->setObjectName(QStringLiteral("TimerStato"));
    TimerStato->setInterval(kIntervalloTimerStatoMs);
    connect(TimerStato, &QTimer::timeout, this, platform::Protetto([this] { TimerStatoTimer(); }));
}

void TLayoutFinestra::ApplicaLayoutModerno(const QRect& areaLavoro) {
    // The smallest factor wins, and it must be set before any call to S. With Sc(960) at 960, a
    // 1366 x 728 work area gives 1, 680 / 632 = 1.08 and 1354 / 1404 = 0.96, so the design width
    // becomes 1354 pixels.
    ScalaLayout = std::min({Sc(960) / 960.0, (areaLavoro.height() - 48) / static_cast<double>(kAltezzaDesign),
                            (areaLavoro.width() - 12) / static_cast<double>(kLarghezzaDesign)});
    LayoutApplicato = false;
    if (!Cliente) CreaElementiLayout();
    const int altezzaMenu = finestra_.Menu->MenuPrincipale ? finestra_.Menu->MenuPrincipale->sizeHint().height() : 0;
    finestra_.resize(S(kLarghezzaDesign), S(kAltezzaDesign) + altezzaMenu);
    Cliente->resize(S(kLarghezzaDesign), S(kAltezzaDesign));
    PosizionaIntestazione();
    const int fondo = PosizionaSezioniSinistra();
    PosizionaBarraAzioni(fondo);
    PosizionaPannelloCanali(fondo);
    // The cards were created after the controls moved into Cliente and so lie above them; lowering
    // the cards brings the controls back in front.
    for (QWidget* card : cardLayout_) card->lower();
    TimerStato->start();
    LayoutApplicato = true;
    finestra_.AggiornaTestiLayout();
    // This can change the width of Cliente, against which AggiornaNomeBrano measures its label, so
    // the name has to come last.
    AdattaLarghezzaFinestra(areaLavoro);
    AggiornaNomeBrano();
}

void TLayoutFinestra::PosizionaIntestazione() {
    const int larghezza = Cliente->width();
    // The card reaches one pixel past the client area on the left, top and right, which leaves
    // just its bottom edge in view.
    cardLayout_[0]->setGeometry(-1, -1, larghezza + 2, S(52) + 2);
    Image1->setGeometry(S(16), S(6), S(40), S(40));
    TemaEtichetta(Label2, S(68), S(6), S(380), S(26), TemaTxt, true, -S(21), false);
    TemaEtichetta(LabelSottotitolo, S(68), S(31), S(280), S(16), TemaMut, false, -S(12), false);
    int larghezzaStato = S(540);
    if (S(306) + larghezzaStato > larghezza - S(8)) larghezzaStato = std::max(0, larghezza - S(8) - S(306));
    TemaEtichetta(finestra_.Label10, S(306), S(8), larghezzaStato, S(24), TemaAcc, true, -S(13), true);
    // The x and width of 0 are provisional: AggiornaNomeBrano sets both and keeps the y and height
    // given here.
    TemaEtichetta(LabelNomeBrano, 0, S(8), 0, S(24), kRossoBrano, true, -S(15), true);
}

// Each section starts 8 below the one before, so a new card height shifts everything after it. At
// scale 1 the section contents begin at y 84, 194, 304, 438 and 514, and the returned bottom is
// 514 + 56 = 570.
int TLayoutFinestra::PosizionaSezioniSinistra() {
    // Places a title row 24 high and returns the y below it, where the section's content starts.
    // An indiceCard of -1 means a title without a card.
    const auto sezione = [this](int numero, int y, int altezzaCard, int indiceCard) {
        auto* chip = Cliente->findChild<QLabel*>(QStringLiteral("ChipSezione%1").arg(numero));
        chip->setGeometry(S(16), y, S(24), S(24));
        chip->setAlignment(Qt::AlignCenter);
        chip->setStyleSheet(QStringLiteral("background:%1;color:%2;font-weight:bold;font-size:%3px;")
                                .arg(Colore(TemaChip), Colore(TemaMut))
                                .arg(S(12)));
        TemaEtichetta(TitoliSezione[numero - 1], S(50), y, S(400), S(24), TemaTxt, true, -S(15), false);
        const int yCard = y + S(24);
        if (indiceCard >= 0) cardLayout_[indiceCard]->setGeometry(S(16), yCard, S(660), altezzaCard);
        return yCard;
    };
    const int y1 = sezione(1, S(60), S(78), 1);
    TemaEtichetta(finestra_.Label1, S(32), y1 + S(8), S(120), S(28), TemaMut, false, -S(13), false);
    finestra_.f_midikar->setGeometry(S(156), y1 + S(8), S(346), S(28));
    finestra_.Pulsanti->bt_apriCartellaMidi->setGeometry(S(510), y1 + S(8), S(150), S(28));
    StilePulsanteFinestra(finestra_.Pulsanti->bt_apriCartellaMidi, TemaChip, TemaAcc, S(12));
    finestra_.Pulsanti->bt_testiSync->setGeometry(S(510), y1 + S(42), S(150), S(28));
    StilePulsanteFinestra(finestra_.Pulsanti->bt_testiSync, TemaChip, TemaAcc, S(12));
    // Saved right after StilePulsanteFinestra, so the stored style has the font size of the
    // current scale when AggiornaColoreTestiSync runs.
    finestra_.TestiSync->StileTestiSyncNormale = finestra_.Pulsanti->bt_testiSync->styleSheet();
    finestra_.TestiSync->AggiornaColoreTestiSync();
    TemaEtichetta(finestra_.Label3, S(32), y1 + S(42), S(120), S(28), TemaMut, false, -S(13), false);
    finestra_.f_sf2->setGeometry(S(156), y1 + S(42), S(346), S(28));

    const int y2 = sezione(2, y1 + S(78) + S(8), S(78), 2);
    TemaEtichetta(Label11, S(32), y2 + S(8), S(120), S(28), TemaMut, false, -S(13), false);
    finestra_.Impostazioni->cb_configsf2->setGeometry(S(156), y2 + S(8), S(504), S(28));
    TemaEtichetta(Label9, S(32), y2 + S(42), S(120), S(28), TemaMut, false, -S(13), false);
    finestra_.Suono->cb_riverberoIR->setGeometry(S(156), y2 + S(42), S(504), S(28));
    // These buttons have no place in this layout. The menu's tags 3 and 5 call bt_opzioniClick and
    // bt_sceltaStileClick without them.
    for (QWidget* w :
         std::initializer_list<QWidget*>{finestra_.Pulsanti->bt_sceltaStile, finestra_.Pulsanti->bt_regoleAudio,
                                         finestra_.Pulsanti->bt_opzioni, finestra_.Pulsanti->bt_configcanali})
        w->hide();

    const int y3 = sezione(3, y2 + S(78) + S(8), S(102), 3);
    PosizionaRiga(*this, S(32), y3 + S(8), Label4, finestra_.Suono->lton, finestra_.Suono->tb_tonalita);
    PosizionaRiga(*this, S(360), y3 + S(8), Label7, finestra_.Suono->ldrum, finestra_.Suono->tb_drumintens);
    PosizionaRiga(*this, S(32), y3 + S(54), Label6, finestra_.Suono->lvol, finestra_.Suono->tb_volume);
    PosizionaRiga(*this, S(360), y3 + S(54), LabelDrumKit, nullptr, finestra_.Suono->cb_drumkit);
    // Sits at 360 + 190 = 550, the value column of the LabelDrumKit row, which is free because
    // that row passes a null valore.
    finestra_.Suono->cb_riverbatt->setGeometry(S(550), y3 + S(43), S(110), S(16));

    // The group box paints its own white background here in place of a card.
    const int y4 = sezione(4, y3 + S(102) + S(8), 0, -1);
    finestra_.Suono->RadioGroupMotore->setGeometry(S(16), y4 - S(2), S(660), S(48));
    finestra_.Suono->RadioGroupMotore->setStyleSheet(
        QStringLiteral("QGroupBox{background:white;color:%1;font-size:%2px;}").arg(Colore(TemaTxt)).arg(S(13)));

    const int y5 = sezione(5, y4 + S(44) + S(8), S(56), 4);
    PosizionaRiga(*this, S(32), y5 + S(8), Label5, finestra_.Suono->lmute, finestra_.Suono->tb_chmute);
    PosizionaRiga(*this, S(360), y5 + S(8), Label8, finestra_.Suono->lmute1, finestra_.Suono->tb_chmute2ch);
    return y5 + S(56);
}

// With fondo at 570 and scale 1 the card starts at 578 and the buttons span 586 to 622 of the 632
// available.
void TLayoutFinestra::PosizionaBarraAzioni(int fondo) {
    cardLayout_[5]->setGeometry(-1, fondo + S(8), Cliente->width() + 2, Cliente->height() - fondo - S(8) + 1);
    const int yA = fondo + S(16);
    finestra_.Finestre->cb_finestra->setGeometry(S(16), yA + (S(36) - S(20)) / 2, S(100), S(20));
    finestra_.bt_preascolta->setGeometry(S(124), yA, S(130), S(36));
    StilePulsanteFinestra(finestra_.bt_preascolta, TemaAcc, Qt::white, S(14));
    finestra_.bt_stoppreascolta->setGeometry(S(262), yA, S(84), S(36));
    StilePulsanteFinestra(finestra_.bt_stoppreascolta, TemaSec, TemaTxt, S(14));
    // Stacked, the two fill the 36 of a full button: 17, a gap of 2 and 17. They span 246 to 316,
    // across the ends of bt_preascolta (254) and bt_stoppreascolta (262), so a layout leaves them
    // hidden.
    finestra_.Lettore->bt_indietro30->setGeometry(S(246), yA, S(70), S(17));
    finestra_.Lettore->bt_avanti30->setGeometry(S(246), yA + S(19), S(70), S(17));
    finestra_.Lettore->bt_indietro30->hide();
    finestra_.Lettore->bt_avanti30->hide();
    TemaEtichetta(finestra_.Lettore->l_tempo, S(354), yA, S(112), S(36), TemaMut, true, -S(14), false);
    finestra_.ProgressBar1->setGeometry(S(474), yA + S(9), S(202), S(18));
    finestra_.bt_creafileaudio->setGeometry(S(692), yA, S(468), S(36));
    StilePulsanteFinestra(finestra_.bt_creafileaudio, kAccentoScuro, Qt::white, S(14));
    finestra_.Pulsanti->bt_esportaMidi->setGeometry(S(1168), yA, S(180), S(36));
    StilePulsanteFinestra(finestra_.Pulsanti->bt_esportaMidi, TemaChip, TemaAcc, S(12));
}

void TLayoutFinestra::PosizionaPannelloCanali(int fondo) {
    finestra_.P_sf2->setGeometry(S(692), S(60), S(696), fondo - S(60));
    // The border is one pixel larger on each side and stacked under the panel, so a thin frame
    // shows around it. These are coordinates of the panel's parent, which the border has to share.
    finestra_.P_sf2->BordoPannello->setGeometry(finestra_.P_sf2->geometry().adjusted(-1, -1, 1, 1));
    finestra_.P_sf2->BordoPannello->setVisible(!finestra_.P_sf2->isHidden());
    finestra_.P_sf2->BordoPannello->stackUnder(finestra_.P_sf2);
    const int w = finestra_.P_sf2->width();
    const int h = finestra_.P_sf2->height();
    TemaEtichetta(finestra_.P_sf2->Label13, S(16), S(10), w - S(32), S(24), TemaTxt, true, -S(15), false);
    finestra_.P_sf2->sg_canaliConfig->setGeometry(S(16), S(44), w - S(32), h - S(154));
    if (finestra_.TestiSync->PannelloTestiSync)
        finestra_.TestiSync->PannelloTestiSync->setGeometry(finestra_.P_sf2->rect());
    finestra_.P_sf2->sg_canaliConfig->setStyleSheet(
        QStringLiteral("QTableWidget{background:white;gridline-color:%1;font-size:%2px;}")
            .arg(Colore(TemaBordo))
            .arg(S(12)));
    // The rows below are measured from the grid height read after this call. If it stays at 510 -
    // 154 = 356 at scale 1, the next button row spans 430 to 458 and the bottom one starts at 462,
    // so a taller grid would push the rows into each other.
    finestra_.P_sf2->AdattaDimensioniGrigliaCanali();
    const int fondoGriglia = S(44) + finestra_.P_sf2->sg_canaliConfig->height();
    TemaEtichetta(finestra_.P_sf2->LabelInfoGriglia, S(16), fondoGriglia + S(3), w - S(32), S(18), TemaMut, false,
                  -S(11), false);
    const int yC = fondoGriglia + S(30);
    finestra_.P_sf2->bt_preascoltacanale->setGeometry(S(16), yC, S(150), S(28));
    StilePulsanteFinestra(finestra_.P_sf2->bt_preascoltacanale, TemaChip, TemaAcc, S(12));
    finestra_.P_sf2->tb_volcanale->setGeometry(S(174), yC, S(150), S(26));
    TemaEtichetta(finestra_.P_sf2->l_volcanale, S(328), yC, S(110), S(28), TemaAcc, true, -S(13), false);
    finestra_.P_sf2->bt_tonpiu->setGeometry(w - S(16) - S(92), yC, S(92), S(28));
    finestra_.P_sf2->bt_tonmeno->setGeometry(w - S(16) - S(92) - S(92) - S(8), yC, S(92), S(28));
    for (QPushButton* b : {finestra_.P_sf2->bt_tonpiu, finestra_.P_sf2->bt_tonmeno})
        StilePulsanteFinestra(b, TemaChip, TemaAcc, S(12));
    // The three bottom buttons get the same left edge; what counts here is their size and row.
    // CentraPulsantiConfigCanali runs once these are set.
    finestra_.P_sf2->bt_salvaConfig->setGeometry(S(16), h - S(48), S(150), S(36));
    StilePulsanteFinestra(finestra_.P_sf2->bt_salvaConfig, TemaAcc, Qt::white, S(13));
    finestra_.P_sf2->bt_annullaConfig->setGeometry(S(16), h - S(48), S(130), S(36));
    StilePulsanteFinestra(finestra_.P_sf2->bt_annullaConfig, TemaSec, TemaTxt, S(13));
    finestra_.P_sf2->bt_famiglia->setGeometry(S(16), h - S(48), S(155), S(36));
    StilePulsanteFinestra(finestra_.P_sf2->bt_famiglia, TemaChip, TemaAcc, S(12));
    finestra_.P_sf2->CentraPulsantiConfigCanali();
}

// Adds up the x of each parent below the client area. At scale 1 sg_canaliConfig is 664 wide at 16
// inside a panel at 692, which gives 1372. Hidden controls are measured too.
int TLayoutFinestra::BordoDestroAssoluto(const QWidget* controllo) const {
    if (!controllo) return 0;
    int bordo = controllo->width();
    for (const QWidget* w = controllo; w && w != &finestra_ && w != Cliente; w = w->parentWidget()) bordo += w->x();
    return bordo;
}

void TLayoutFinestra::AdattaLarghezzaFinestra(const QRect& areaLavoro) {
    int destro = std::max(
        {0, BordoDestroAssoluto(finestra_.bt_creafileaudio), BordoDestroAssoluto(finestra_.Pulsanti->bt_esportaMidi)});
    if (finestra_.P_sf2)
        for (const QWidget* w : std::initializer_list<const QWidget*>{
                 finestra_.P_sf2, finestra_.P_sf2->sg_canaliConfig, finestra_.P_sf2->bt_salvaConfig,
                 finestra_.P_sf2->bt_annullaConfig, finestra_.P_sf2->bt_sfogliaConfig})
            destro = std::max(destro, BordoDestroAssoluto(w));
    // At scale 1 the panel's edge of 1388 plus 16 gives the design width of 1404 again. The 16 is
    // in plain pixels and does not scale.
    int larghezza = destro > 0 ? destro + 16 : finestra_.width();
    larghezza = std::min(larghezza, areaLavoro.width());
    finestra_.resize(larghezza, finestra_.height());
    // Resized directly because the box layout may act only later, while AggiornaNomeBrano needs
    // the new width at once.
    if (Cliente) Cliente->resize(larghezza, Cliente->height());
    finestra_.move(std::max(areaLavoro.left(), areaLavoro.left() + (areaLavoro.width() - larghezza) / 2),
                   finestra_.y());
}

void TLayoutFinestra::TimerStatoTimer() {
    // An empty Label10 outside work and playback is the cue for the idle text, so clearing the
    // label is enough to bring it back at the next tick. Any other message stays.
    if (finestra_.Job.InElaborazione || finestra_.Job.InRiproduzione || !finestra_.Label10->text().isEmpty()) return;
    finestra_.Label10->setText(QString::fromStdString(TestoLingua(kStatoProntoIt, kStatoProntoEn)));
}

void TLayoutFinestra::RitraduciStatoPronto() {
    const QString testo = finestra_.Label10->text();
    // The idle line is recognised by exact comparison, so a status with other wording is left
    // alone.
    if (testo == QString::fromUtf8(kStatoProntoIt) || testo == QString::fromUtf8(kStatoProntoEn))
        finestra_.Label10->setText(QString::fromStdString(TestoLingua(kStatoProntoIt, kStatoProntoEn)));
}

void TLayoutFinestra::AggiornaNomeBrano() {
    if (!LabelNomeBrano) return;
    const std::string midi = finestra_.f_midikar->FileName();
    // stem drops the last extension alone: brani/aria.v2.mid shows as aria.v2, with the full path
    // in the tooltip.
    LabelNomeBrano->setText(TestoVuoto(midi) ? QString() : QString::fromStdString(fs::path(midi).stem().string()));
    LabelNomeBrano->setToolTip(QString::fromStdString(midi));
    // At scale 1 the name starts at 306 + 540 + 14 = 860 and gets 1404 - 860 - 16 = 528. With no
    // room left its width is 0, not negative.
    const int sinistra = finestra_.Label10->x() + finestra_.Label10->width() + S(14);
    const int larghezza = LabelNomeBrano->parentWidget()->width() - sinistra - S(16);
    LabelNomeBrano->setGeometry(sinistra, LabelNomeBrano->y(), std::max(0, larghezza), LabelNomeBrano->height());
}
