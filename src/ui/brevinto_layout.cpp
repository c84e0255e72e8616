// The Brevinto window's run-time layout: a header band, five numbered cards on the left, the
// channel panel on the right and the action bar at the bottom, every size a design value
// scaled so that the window fits the work area.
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

#include "platform/qt/tema.h"
#include "services/lingua_avvio.h"
#include "ui/brevinto.h"
#include "ui/brevinto/pannello_canali.h"
#include "platform/qt/chiamate_accodate.h"

namespace {

const QColor kAccentoScuro{30, 96, 82};
const QColor kRossoBrano{200, 30, 30};
// Client area at scale 1, without the menu bar; the literals passed to S() are positions and sizes
// within it.
constexpr int kLarghezzaDesign = 1404;
constexpr int kAltezzaDesign = 632;
// The idle status line in the two languages; a language switch puts one in place of the other.
constexpr const char* kStatoProntoIt = "● Pronto per la conversione";
constexpr const char* kStatoProntoEn = "● Ready to convert";
// Also roughly the longest time an emptied status line stays blank while the window is idle.
constexpr int kIntervalloTimerStatoMs = 700;

QString Colore(const QColor& c) { return c.name(QColor::HexRgb); }

// altezzaFont is in pixels, already scaled. The button needs its final geometry before this call,
// because its child labels copy its rect. The arg() calls fill the lowest free markers in turn, so
// their order must follow %1 to %5.
void StilePulsanteFinestra(QPushButton* pulsante, const QColor& sfondo, const QColor& testo, int altezzaFont) {
    if (!pulsante) return;
    pulsante->setFlat(true);
    pulsante->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;font-weight:bold;"
                                           "font-size:%3px;}QPushButton:disabled{color:%4;}"
                                           "QPushButton:pressed{background:%5;}")
                                .arg(Colore(sfondo), Colore(testo))
                                .arg(altezzaFont)
                                .arg(Colore(TemaMut), Colore(ColorePremuto(sfondo))));
    // These labels cover the whole button, so they stay transparent to let its background and
    // pressed colour show through.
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
void PosizionaRiga(TFbrevinto& f, int x, int y, QLabel* didascalia, QLabel* valore, QWidget* controllo) {
    // x and y arrive already scaled, while the sizes are design values: caption 190 plus value 110
    // make the 300 of the control below. A row without a value label passes null.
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

// Each value is rounded on its own, halves going to the even number, so sums can differ by a
// pixel: at scale 0.75, S(2) + S(2) is 4 but S(4) is 3. Edges that must meet have to be built from
// the same terms.
int TFbrevinto::S(double valore) const { return static_cast<int>(std::nearbyint(valore * ScalaLayout)); }

// Must run once only, which ApplicaLayoutModerno ensures by testing Cliente. It creates and
// reparents the widgets; their geometry comes from the Posiziona methods, which can run again at
// another scale.
void TFbrevinto::CreaElementiLayout() {
    Cliente = new QWidget(this);
    Cliente->setObjectName(QStringLiteral("Cliente"));
    Cliente->setAutoFillBackground(true);
    QPalette tavolozza = Cliente->palette();
    tavolozza.setColor(QPalette::Window, TemaBg);
    Cliente->setPalette(tavolozza);
    // Every control moves into the client area so that the menu bar takes none of its rows.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The menu bar goes to the layout below. Child windows such as dialogs are left alone
        // because setParent would turn them into embedded widgets.
        if (w == Cliente || w == MenuPrincipale || w->isWindow()) continue;
        // setParent hides the widget, so its state is read first and restored after. isHidden is
        // used because isVisible is also false for every child of a window not yet shown.
        const bool nascosto = w->isHidden();
        w->setParent(Cliente);
        w->setVisible(!nascosto);
    }
    auto* colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(0);
    colonna->setMenuBar(MenuPrincipale);
    colonna->addWidget(Cliente);
    // The index fixes the role: 0 is the header band, 1, 2 and 3 are the cards of the sections
    // with those numbers, 4 belongs to section 5, and 5 is the action bar. Section 4 has no card.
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
        // PosizionaSezioniSinistra finds the chips again by this name and uses the result
        // unchecked, so the name and its count from 1 must agree in both places.
        chip->setObjectName(QStringLiteral("ChipSezione%1").arg(i + 1));
        TitoliSezione[i] = new QLabel(Cliente);
        TitoliSezione[i]->setObjectName(QStringLiteral("TitoloSezione%1").arg(i + 1));
    }
    TimerStato = new QTimer(this);
    TimerStato->setObjectName(QStringLiteral("TimerStato"));
    TimerStato->setInterval(kIntervalloTimerStatoMs);
    connect(TimerStato, &QTimer::timeout, this, platform::Protetto([this] { TimerStatoTimer(); }));
}

// Can be called again for another work area. The left column comes before the action bar and the
// channel panel, which both hang from its bottom edge; the width is fitted only after everything
// has its place.
void TFbrevinto::ApplicaLayoutModerno(const QRect& areaLavoro) {
    // The tightest of three limits wins. With a work area of 1366 x 728, height allows 680 / 632 =
    // 1.08 and width 1354 / 1404 = 0.96, so the scale is 0.96 unless Sc asks for less. The menu
    // bar's height is added later and comes out of the 48 pixels held back.
    ScalaLayout = std::min({Sc(960) / 960.0, (areaLavoro.height() - 48) / static_cast<double>(kAltezzaDesign),
                            (areaLavoro.width() - 12) / static_cast<double>(kLarghezzaDesign)});
    LayoutApplicato = false;
    if (!Cliente) CreaElementiLayout();
    const int altezzaMenu = MenuPrincipale ? MenuPrincipale->sizeHint().height() : 0;
    resize(S(kLarghezzaDesign), S(kAltezzaDesign) + altezzaMenu);
    // The Posiziona methods read the size of Cliente at once, so it is set here and not left to
    // the window's layout.
    Cliente->resize(S(kLarghezzaDesign), S(kAltezzaDesign));
    PosizionaIntestazione();
    const int fondo = PosizionaSezioniSinistra();
    PosizionaBarraAzioni(fondo);
    PosizionaPannelloCanali(fondo);
    // The cards were created after the controls moved into Cliente, so they would be drawn over
    // them if not lowered.
    for (QWidget* card : cardLayout_) card->lower();
    TimerStato->start();
    LayoutApplicato = true;
    AggiornaTestiLayout();
    AdattaLarghezzaFinestra(areaLavoro);
    AggiornaNomeBrano();
}

void TFbrevinto::PosizionaIntestazione() {
    const int larghezza = Cliente->width();
    // The extra pixels push the left, top and right borders outside the client area, leaving only
    // the bottom line in view.
    cardLayout_[0]->setGeometry(-1, -1, larghezza + 2, S(52) + 2);
    Image1->setGeometry(S(16), S(6), S(40), S(40));
    TemaEtichetta(Label2, S(68), S(6), S(380), S(26), TemaTxt, true, -S(21), false);
    TemaEtichetta(LabelSottotitolo, S(68), S(31), S(280), S(16), TemaMut, false, -S(12), false);
    int larghezzaStato = S(540);
    // Cuts the status line to end 8 short of the right edge: at scale 1 a client 800 wide leaves
    // 800 - 8 - 306 = 486. The width never goes below zero.
    if (S(306) + larghezzaStato > larghezza - S(8)) larghezzaStato = std::max(0, larghezza - S(8) - S(306));
    TemaEtichetta(Label10, S(306), S(8), larghezzaStato, S(24), TemaAcc, true, -S(13), true);
    TemaEtichetta(LabelNomeBrano, 0, S(8), 0, S(24), kRossoBrano, true, -S(15), true);
}

// Stacks the five sections and returns the bottom edge of the last, in client pixels. At scale 1
// the cards start at y 84, 194, 304, 438 and 514, and the result is 514 + 56 = 570.
int TFbrevinto::PosizionaSezioniSinistra() {
    // Places the number chip and title at y and returns the top of the card area, 24 lower. A
    // negative indiceCard means the section draws no card.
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
    TemaEtichetta(Label1, S(32), y1 + S(8), S(120), S(28), TemaMut, false, -S(13), false);
    f_midikar->setGeometry(S(156), y1 + S(8), S(346), S(28));
    bt_apriCartellaMidi->setGeometry(S(510), y1 + S(8), S(150), S(28));
    StilePulsanteFinestra(bt_apriCartellaMidi, TemaChip, TemaAcc, S(12));
    bt_testiSync->setGeometry(S(510), y1 + S(42), S(150), S(28));
    StilePulsanteFinestra(bt_testiSync, TemaChip, TemaAcc, S(12));
    // Stored before AggiornaColoreTestiSync runs, so that the copy holds the plain style just
    // applied.
    StileTestiSyncNormale = bt_testiSync->styleSheet();
    AggiornaColoreTestiSync();
    TemaEtichetta(Label3, S(32), y1 + S(42), S(120), S(28), TemaMut, false, -S(13), false);
    f_sf2->setGeometry(S(156), y1 + S(42), S(346), S(28));

    const int y2 = sezione(2, y1 + S(78) + S(8), S(78), 2);
    TemaEtichetta(Label11, S(32), y2 + S(8), S(120), S(28), TemaMut, false, -S(13), false);
    cb_configsf2->setGeometry(S(156), y2 + S(8), S(504), S(28));
    TemaEtichetta(Label9, S(32), y2 + S(42), S(120), S(28), TemaMut, false, -S(13), false);
    cb_riverberoIR->setGeometry(S(156), y2 + S(42), S(504), S(28));
    // They have no place in this layout and would otherwise show at their earlier positions.
    for (QWidget* w : std::initializer_list<QWidget*>{bt_sceltaStile, bt_regoleAudio, bt_opzioni, bt_configcanali})
        w->hide();

    const int y3 = sezione(3, y2 + S(78) + S(8), S(102), 3);
    PosizionaRiga(*this, S(32), y3 + S(8), Label4, lton, tb_tonalita);
    PosizionaRiga(*this, S(360), y3 + S(8), Label7, ldrum, tb_drumintens);
    PosizionaRiga(*this, S(32), y3 + S(54), Label6, lvol, tb_volume);
    PosizionaRiga(*this, S(360), y3 + S(54), LabelDrumKit, nullptr, cb_drumkit);
    // Uses the spot of the value label that the drum kit row lacks: 360 + 190 = 550, 110 wide.
    cb_riverbatt->setGeometry(S(550), y3 + S(43), S(110), S(16));

    const int y4 = sezione(4, y3 + S(102) + S(8), 0, -1);
    // The group box paints its own white background, standing in for the card this section does
    // without.
    RadioGroupMotore->setGeometry(S(16), y4 - S(2), S(660), S(48));
    RadioGroupMotore->setStyleSheet(
        QStringLiteral("QGroupBox{background:white;color:%1;font-size:%2px;}").arg(Colore(TemaTxt)).arg(S(13)));

    const int y5 = sezione(5, y4 + S(44) + S(8), S(56), 4);
    PosizionaRiga(*this, S(32), y5 + S(8), Label5, lmute, tb_chmute);
    PosizionaRiga(*this, S(360), y5 + S(8), Label8, lmute1, tb_chmute2ch);
    return y5 + S(56);
}

// fondo is the bottom of the left column. At scale 1 it is 570, so the band starts at 578 and the
// 36-high buttons run from 586 to 622 in a client of 632.
void TFbrevinto::PosizionaBarraAzioni(int fondo) {
    cardLayout_[5]->setGeometry(-1, fondo + S(8), Cliente->width() + 2, Cliente->height() - fondo - S(8) + 1);
    const int yA = fondo + S(16);
    if (cb_finestra) cb_finestra->setGeometry(S(16), yA + (S(36) - S(20)) / 2, S(100), S(20));
    bt_preascolta->setGeometry(S(124), yA, S(130), S(36));
    StilePulsanteFinestra(bt_preascolta, TemaAcc, Qt::white, S(14));
    bt_stoppreascolta->setGeometry(S(262), yA, S(84), S(36));
    StilePulsanteFinestra(bt_stoppreascolta, TemaSec, TemaTxt, S(14));
    // The two skip buttons stack to the height of one normal button (19 + 17 = 36) and overlap the
    // stop button's area, so they start hidden.
    bt_indietro30->setGeometry(S(246), yA, S(70), S(17));
    bt_avanti30->setGeometry(S(246), yA + S(19), S(70), S(17));
    bt_indietro30->hide();
    bt_avanti30->hide();
    TemaEtichetta(l_tempo, S(354), yA, S(112), S(36), TemaMut, true, -S(14), false);
    ProgressBar1->setGeometry(S(474), yA + S(9), S(202), S(18));
    bt_creafileaudio->setGeometry(S(692), yA, S(468), S(36));
    StilePulsanteFinestra(bt_creafileaudio, kAccentoScuro, Qt::white, S(14));
    bt_esportaMidi->setGeometry(S(1168), yA, S(180), S(36));
    StilePulsanteFinestra(bt_esportaMidi, TemaChip, TemaAcc, S(12));
}

// The panel is placed in client coordinates, its contents in its own. fondo aligns its bottom edge
// with the left column.
void TFbrevinto::PosizionaPannelloCanali(int fondo) {
    P_sf2->setGeometry(S(692), S(60), S(696), fondo - S(60));
    // The frame is a separate widget one pixel larger on each side, so it must follow the panel's
    // geometry and visibility and stay beneath it.
    P_sf2->BordoPannello->setGeometry(P_sf2->geometry().adjusted(-1, -1, 1, 1));
    P_sf2->BordoPannello->setVisible(!P_sf2->isHidden());
    P_sf2->BordoPannello->stackUnder(P_sf2);
    const int w = P_sf2->width();
    const int h = P_sf2->height();
    TemaEtichetta(P_sf2->Label13, S(16), S(10), w - S(32), S(24), TemaTxt, true, -S(15), false);
    P_sf2->sg_canaliConfig->setGeometry(S(16), S(44), w - S(32), h - S(154));
    // rect() starts at 0, 0, which covers the panel only for a child of P_sf2. The pointer may
    // still be null here.
    if (PannelloTestiSync) PannelloTestiSync->setGeometry(P_sf2->rect());
    P_sf2->sg_canaliConfig->setStyleSheet(QStringLiteral("QTableWidget{background:white;gridline-color:%1;font-size:%2px;}")
                                       .arg(Colore(TemaBordo))
                                       .arg(S(12)));
    P_sf2->AdattaDimensioniGrigliaCanali();
    // Read back after AdattaDimensioniGrigliaCanali so that the rows below follow the height it
    // leaves. If that stays at the 356 set for a panel 510 high, the grid ends at 400 and the
    // channel buttons take 430 to 458, just above the bottom row at 462.
    const int fondoGriglia = S(44) + P_sf2->sg_canaliConfig->height();
    TemaEtichetta(P_sf2->LabelInfoGriglia, S(16), fondoGriglia + S(3), w - S(32), S(18), TemaMut, false, -S(11), false);
    const int yC = fondoGriglia + S(30);
    P_sf2->bt_preascoltacanale->setGeometry(S(16), yC, S(150), S(28));
    StilePulsanteFinestra(P_sf2->bt_preascoltacanale, TemaChip, TemaAcc, S(12));
    P_sf2->tb_volcanale->setGeometry(S(174), yC, S(150), S(26));
    TemaEtichetta(P_sf2->l_volcanale, S(328), yC, S(110), S(28), TemaAcc, true, -S(13), false);
    P_sf2->bt_tonpiu->setGeometry(w - S(16) - S(92), yC, S(92), S(28));
    // Counted from the right edge: in a panel 696 wide, bt_tonpiu is at 588 and bt_tonmeno at 488,
    // with a gap of 8.
    P_sf2->bt_tonmeno->setGeometry(w - S(16) - S(92) - S(92) - S(8), yC, S(92), S(28));
    for (QPushButton* b : {P_sf2->bt_tonpiu, P_sf2->bt_tonmeno}) StilePulsanteFinestra(b, TemaChip, TemaAcc, S(12));
    // The three bottom buttons all get x 16 here, so CentraPulsantiConfigCanali has to run after
    // their widths are set.
    P_sf2->bt_salvaConfig->setGeometry(S(16), h - S(48), S(150), S(36));
    StilePulsanteFinestra(P_sf2->bt_salvaConfig, TemaAcc, Qt::white, S(13));
    P_sf2->bt_annullaConfig->setGeometry(S(16), h - S(48), S(130), S(36));
    StilePulsanteFinestra(P_sf2->bt_annullaConfig, TemaSec, TemaTxt, S(13));
    P_sf2->bt_famiglia->setGeometry(S(16), h - S(48), S(155), S(36));
    StilePulsanteFinestra(P_sf2->bt_famiglia, TemaChip, TemaAcc, S(12));
    P_sf2->CentraPulsantiConfigCanali();
}

// Adds the x offsets of the parents up to Cliente, excluded. At scale 1 the grid gives 664 + 16 +
// 692 = 1372. Null gives 0, which drops out of the caller's maximum.
int TFbrevinto::BordoDestroAssoluto(const QWidget* controllo) const {
    if (!controllo) return 0;
    int bordo = controllo->width();
    for (const QWidget* w = controllo; w && w != this && w != Cliente; w = w->parentWidget()) bordo += w->x();
    return bordo;
}

// Fits the window to the rightmost of the listed controls, hidden ones included. At scale 1 the
// panel ends at 1388, and 16 unscaled pixels of margin give 1404.
void TFbrevinto::AdattaLarghezzaFinestra(const QRect& areaLavoro) {
    int destro = std::max({0, BordoDestroAssoluto(bt_creafileaudio), BordoDestroAssoluto(bt_esportaMidi)});
    if (P_sf2)
        for (const QWidget* w : std::initializer_list<const QWidget*>{P_sf2, P_sf2->sg_canaliConfig, P_sf2->bt_salvaConfig,
                                                                       P_sf2->bt_annullaConfig, P_sf2->bt_sfogliaConfig})
            destro = std::max(destro, BordoDestroAssoluto(w));
    int larghezza = destro > 0 ? destro + 16 : width();
    larghezza = std::min(larghezza, areaLavoro.width());
    resize(larghezza, height());
    if (Cliente) Cliente->resize(larghezza, Cliente->height());
    // Centres horizontally and leaves y alone: on a work area 1920 wide, a window of 1404 sits 258
    // from its left edge.
    move(std::max(areaLavoro.left(), areaLavoro.left() + (areaLavoro.width() - larghezza) / 2), y());
}

// Writes only into an empty line, so a message stays until something clears it, as
// FileNameEditChange does for a new song; the next idle tick then brings the ready text back.
void TFbrevinto::TimerStatoTimer() {
    if (Job.InElaborazione || Job.InRiproduzione || !Label10->text().isEmpty()) return;
    Label10->setText(QString::fromStdString(TestoLingua(kStatoProntoIt, kStatoProntoEn)));
}

// Compares with both languages because the text on show may be in either, and leaves other
// messages as they are. TestoLingua chooses the replacement, so the language must already have
// been switched.
void TFbrevinto::RitraduciStatoPronto() {
    const QString testo = Label10->text();
    if (testo == QString::fromUtf8(kStatoProntoIt) || testo == QString::fromUtf8(kStatoProntoEn))
        Label10->setText(QString::fromStdString(TestoLingua(kStatoProntoIt, kStatoProntoEn)));
}
