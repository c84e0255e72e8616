/*
 * Builds the channel grid with its controls and menus, and moves text between the table widget and
 * TTestiGriglia. The widget holds the grid's texts: a command takes a snapshot with TestiGriglia,
 * changes it and writes it back with MostraGriglia, so a snapshot goes stale as soon as something
 * else writes the grid. PreparaGriglia gives the table its delegate and first texts, CreaControlli
 * adds the controls and ends with the grid's menus. User signals then lead to the panel's
 * commands, which share the selected row.
 */
#include "ui/brevinto/pannello_canali.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/tema.h"
#include "services/lingua_avvio.h"
#include "ui/brevinto.h"
#include "ui/brevinto/nuovi_controlli.h"
#include "ui/brevinto_disegno_griglia.h"

// The table is made here, so sg_canaliConfig is valid before the other controls, which stay null
// until CreaControlli. Its 18 rows are the header, "Globale" and 16 channels.
TPannelloCanali::TPannelloCanali(TFbrevinto& finestra)
    : platform::Pannello(&finestra), sg_canaliConfig(new QTableWidget(18, 6, this)), finestra_(finestra) {
    setObjectName(QStringLiteral("P_sf2"));
    ImpostaColore(Qt::white);
    setFrameShape(QFrame::NoFrame);
}

void TPannelloCanali::PreparaGriglia() {
    sg_canaliConfig->setObjectName(QStringLiteral("sg_canaliConfig"));
    sg_canaliConfig->horizontalHeader()->hide();
    sg_canaliConfig->verticalHeader()->hide();
    sg_canaliConfig->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TStatoDisegnoGriglia disegno;
    // The delegate gets functions, not values: the selected row and the mute sliders are read when
    // it calls them, so it can't paint from an old copy.
    disegno.RigaCorrente = [this] { return RigaSelezionata; };
    disegno.MutoDaSlider = [this](int canale) {
        return finestra_.Suono->tb_chmute->value() == canale || finestra_.Suono->tb_chmute2ch->value() == canale;
    };
    disegno.ColoreFisso = TemaChip;
    disegno.ColoreCelle = Qt::white;
    sg_canaliConfig->setItemDelegate(new TDisegnoGrigliaCanali(sg_canaliConfig, std::move(disegno)));
    MostraGriglia(GrigliaCanaliIniziale());
    sg_canaliConfig->setGeometry(Sc(600), Sc(140), Sc(480), Sc(420));
}

void TPannelloCanali::CreaControlli() {
    auto* bordo = new platform::Forma(&finestra_);
    bordo->setObjectName(QStringLiteral("BordoPannello"));
    bordo->ImpostaColori(Qt::white, TemaBordo);
    BordoPannello = bordo;
    Label13 = NuovaEtichetta(this, "Label13");
    LabelInfoGriglia = NuovaEtichetta(this, "LabelInfoGriglia");
    bt_preascoltacanale = NuovoPulsante(this, "bt_preascoltacanale");
    bt_preascoltacanale->setGeometry(Sc(600), Sc(566), Sc(150), Sc(28));
    bt_preascoltacanale->setEnabled(false);  // the "Globale" row is selected at first
    connect(bt_preascoltacanale, &QPushButton::clicked, this,
            platform::Protetto([this] { finestra_.bt_preascoltacanaleClick(); }));
    // A channel row selects the channel to preview; the header row changes nothing.
    connect(sg_canaliConfig, &QTableWidget::currentCellChanged, this,
            platform::Protetto([this](int riga, int, int, int) {
                if (riga > 0) RigaSelezionata = riga;
                bt_preascoltacanale->setEnabled(riga > 1);
            }));
    tb_volcanale = new QSlider(Qt::Horizontal, this);
    tb_volcanale->setObjectName(QStringLiteral("tb_volcanale"));
    tb_volcanale->setRange(0, 200);
    // The value is set before the connection: tb_volcanaleChange writes to l_volcanale, which is
    // still null here, so an earlier connection would make this call use a null pointer.
    tb_volcanale->setValue(100);
    connect(tb_volcanale, &QSlider::valueChanged, this, platform::Protetto([this] { tb_volcanaleChange(); }));
    l_volcanale = NuovaEtichetta(this, "l_volcanale");
    bt_tonpiu = NuovoPulsante(this, "bt_tonpiu");
    connect(bt_tonpiu, &QPushButton::clicked, this, platform::Protetto([this] { bt_tonpiuClick(); }));
    bt_tonmeno = NuovoPulsante(this, "bt_tonmeno");
    connect(bt_tonmeno, &QPushButton::clicked, this, platform::Protetto([this] { bt_tonmenoClick(); }));
    bt_salvaConfig = NuovoPulsante(this, "bt_salvaConfig");
    connect(bt_salvaConfig, &QPushButton::clicked, this, platform::Protetto([this] { bt_salvaConfigClick(); }));
    bt_annullaConfig = NuovoPulsante(this, "bt_annullaConfig");
    connect(bt_annullaConfig, &QPushButton::clicked, this, platform::Protetto([this] { bt_annullaConfigClick(); }));
    bt_sfogliaConfig = NuovoPulsante(this, "bt_sfogliaConfig");
    connect(bt_sfogliaConfig, &QPushButton::clicked, this, platform::Protetto([this] { bt_sfogliaConfigClick(); }));
    bt_famiglia = NuovoPulsante(this, "bt_famiglia");
    connect(bt_famiglia, &QPushButton::clicked, this, platform::Protetto([this] { FamiglieGrigliaClick(); }));
    PopupPannello = new QMenu(this);
    PopupPannello->setObjectName(QStringLiteral("PopupPannello"));
    PopupPannello->addAction(QStringLiteral("Aiuto sezione"), this,
                             platform::Protetto([this] { AiutoSezioneCanaliClick(); }));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            platform::Protetto([this](const QPoint& punto) { PopupPannello->exec(mapToGlobal(punto)); }));
    CreaMenuGriglia();
}

void TPannelloCanali::CreaMenuGriglia() {
    PopupGriglia = new QMenu(this);
    PopupGriglia->setObjectName(QStringLiteral("PopupGriglia"));
    PopupGriglia->addAction(QStringLiteral("Rimuovi assegnazione SF2/SFZ (pulisci riga)"), this,
                            platform::Protetto([this] { PulisciRigaCanaleClick(); }));
    // Both family entries are created once; sg_canaliConfigMouseDown shows the one that suits the
    // engine before each opening of the menu.
    UsaSfzFamiglia = PopupGriglia->addAction(QStringLiteral("Usa SFZ della famiglia"), this,
                                             platform::Protetto([this] { UsaSFFamigliaClick(1); }));
    UsaSf2Famiglia = PopupGriglia->addAction(QStringLiteral("Usa SF2 della famiglia"), this,
                                             platform::Protetto([this] { UsaSFFamigliaClick(2); }));
    MenuSFAlternativi = PopupGriglia->addMenu(
        QString::fromStdString(TestoLingua("Usa un altro SoundFont della cartella dei SF di famiglia",
                                           "Use another SoundFont from the family SoundFont folder")));
    MenuSFAlternativi->setObjectName(QStringLiteral("MenuSFAlternativi"));
    PopupGriglia->addAction(QStringLiteral("Ripristina SoundFont di tutti i canali (come al caricamento)"), this,
                            platform::Protetto([this] { RipristinaSFCanaliClick(); }));
    PopupGriglia->addAction(QStringLiteral("Aiuto sezione"), this,
                            platform::Protetto([this] { AiutoSezioneCanaliClick(); }));
    // cellClicked also fires on the row that is already current, where currentCellChanged stays
    // silent, so a click can reload the volume slider and the bank line.
    connect(sg_canaliConfig, &QTableWidget::cellClicked, this,
            platform::Protetto([this](int riga, int) { sg_canaliConfigSelectCell(riga); }));
    connect(sg_canaliConfig, &QTableWidget::cellDoubleClicked, this,
            platform::Protetto([this](int riga, int colonna) { sg_canaliConfigDblClick(riga, colonna); }));
    // Without mouse tracking, cellEntered would fire only while a mouse button is held, and the
    // bank line would not follow the pointer.
    sg_canaliConfig->setMouseTracking(true);
    connect(sg_canaliConfig, &QTableWidget::cellEntered, this,
            platform::Protetto([this](int riga, int) { MostraPercorsoSF(riga); }));
    sg_canaliConfig->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sg_canaliConfig, &QWidget::customContextMenuRequested, this,
            platform::Protetto([this](const QPoint& punto) {
                // For a scroll area the point is in viewport coordinates, which is what rowAt
                // expects and why the viewport maps it to the screen below. Under the last row
                // rowAt gives -1, and the earlier selection stays.
                const int riga = sg_canaliConfig->rowAt(punto.y());
                // This must run before exec, which blocks until the menu closes: it selects the
                // row and rebuilds the entries the user is about to see.
                sg_canaliConfigMouseDown(riga);
                PopupGriglia->exec(sg_canaliConfig->viewport()->mapToGlobal(punto));
            }));
}

// Writes a snapshot to the table, resizing it to fit. The table's own signals are blocked, so
// changing the row count or the items can't reach the selection handlers. Note the index order:
// Cella takes column then row, while Righe is indexed by row then column.
void TPannelloCanali::MostraGriglia(const TTestiGriglia& griglia) {
    const QSignalBlocker blocco(sg_canaliConfig);
    sg_canaliConfig->setRowCount(static_cast<int>(griglia.Righe.size()));
    sg_canaliConfig->setColumnCount(griglia.Colonne);
    // The colours and the mute column's "Si" are the grid's owner drawing; a cell's hint is
    // its whole text.
    // The cells are kept and only a changed text is set: a song change rewrites the grid
    // several times with mostly the same texts.
    for (int r = 0; r < static_cast<int>(griglia.Righe.size()); ++r) {
        for (int c = 0; c < griglia.Colonne; ++c) {
            const QString testo = QString::fromStdString(griglia.Cella(c, r));
            QTableWidgetItem* cella = sg_canaliConfig->item(r, c);
            // A cell has no item on the first call and after the table has grown; setItem hands
            // the new item over to the table.
            if (cella == nullptr) {
                cella = new QTableWidgetItem(testo);
                cella->setToolTip(testo);
                sg_canaliConfig->setItem(r, c, cella);
            } else if (cella->text() != testo || cella->toolTip() != testo) {
                cella->setText(testo);
                cella->setToolTip(testo);
            }
        }
    }
    // The drawing also depends on the selected row and the mute sliders, so a repaint is needed
    // even when no text has changed.
    sg_canaliConfig->viewport()->update();
}

// Returns a copy of the grid's texts; changing it does nothing until MostraGriglia is called.
TTestiGriglia TPannelloCanali::TestiGriglia() const {
    TTestiGriglia griglia;
    griglia.Colonne = sg_canaliConfig->columnCount();
    for (int r = 0; r < sg_canaliConfig->rowCount(); ++r) {
        std::vector<std::string> riga;
        for (int c = 0; c < griglia.Colonne; ++c) {
            const QTableWidgetItem* cella = sg_canaliConfig->item(r, c);
            // A missing item becomes an empty string, so each row has exactly Colonne entries and
            // can be indexed up to that count.
            riga.push_back(cella ? cella->text().toStdString() : std::string());
        }
        griglia.Righe.push_back(std::move(riga));
    }
    return griglia;
}

// Shares the grid's client area among rows and columns. It does nothing unless there are rows and
// exactly six columns, the number the weights below are made for.
void TPannelloCanali::AdattaDimensioniGrigliaCanali() {
    QTableWidget* g = sg_canaliConfig;
    if (g->rowCount() == 0 || g->columnCount() != 6) return;
    const int linea = g->showGrid() ? 1 : 0;
    const int altezzaCliente = g->height() - 2 * g->frameWidth();
    // Rows share the height and stop at 22 pixels. With 18 rows, grid lines and a client height of
    // 298: 294 / 18 = 16, less 1 for the line, gives 15.
    int h = std::min((altezzaCliente - 4) / g->rowCount() - linea, 22);
    // pixelSize is -1 for a font set in points; the height of the font metrics then takes its
    // place. A 12 pixel font raises the 15 above to 16.
    const int font = std::abs(g->font().pixelSize() > 0 ? g->font().pixelSize() : g->fontMetrics().height());
    if (font + 4 > h) h = font + 4;
    // Lowers the smallest section the header allows, so that a small h is accepted.
    g->verticalHeader()->setMinimumSectionSize(1);
    g->verticalHeader()->setDefaultSectionSize(h);
    for (int r = 0; r < g->rowCount(); ++r) g->setRowHeight(r, h);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int w = g->width() - 2 * g->frameWidth() - (g->columnCount() + 1) * linea - 4;
    // If the rows don't fit, 20 pixels are left for the vertical scroll bar: 17 * 18 = 306 is more
    // than 294 in the example above.
    if ((h + linea) * g->rowCount() > altezzaCliente - 4) w -= 20;
    w = std::max(w, 6);
    // Weights of the first five columns out of 670; the missing 50 belong to the last. With w =
    // 467 the widths are 34, 160, 160, 41 and 34.
    const int pesi[] = {50, 230, 230, 60, 50};
    int usata = 0;
    for (int c = 0; c < 5; ++c) {
        g->setColumnWidth(c, pesi[c] * w / 670);
        // Adds the width the header really applied, not the one requested.
        usata += g->columnWidth(c);
    }
    // The last column takes what the integer divisions left: 467 - 429 = 38, so the columns fill w
    // exactly.
    g->setColumnWidth(5, w - usata);
}
