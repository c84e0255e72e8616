// The owner drawing of the channel grid: each cell's colour and text from its row's state,
// and the painted grid showing them.
#include "ui/brevinto_disegno_griglia.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QTableWidget>

#include <string>

namespace {

const QColor kFisso(230, 238, 235);

// The 6-column grid: headings, "Globale", channels 1-16 with mute cells "No" except channel 3.
class DisegnoGriglia : public ::testing::Test {
protected:
    void SetUp() override {
        for (int r = 0; r < 18; ++r)
            for (int c = 0; c < 6; ++c) griglia_.setItem(r, c, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
        for (int r = 2; r < 18; ++r) griglia_.item(r, 4)->setText(QStringLiteral("No"));
        griglia_.item(4, 4)->setText(QStringLiteral("Si"));
        stato_.RigaCorrente = [this] { return corrente_; };
        stato_.MutoDaSlider = [this](int canale) { return canale == slider_; };
        stato_.ColoreFisso = kFisso;
        stato_.ColoreCelle = Qt::white;
    }

    QTableWidget griglia_{18, 6};
    TStatoDisegnoGriglia stato_;
    int corrente_ = 1;
    int slider_ = 0;
};

TEST_F(DisegnoGriglia, ColoriETestoSecondoLoStatoDellaRiga) {
    corrente_ = 6;
    slider_ = 7;  // channel 7, row 8
    struct TCaso {
        int Riga, Colonna;
        QColor Sfondo;
        const char* Testo;
        bool Centrato;
    };
    const TCaso casi[] = {
        {0, 2, kFisso, "r0c2", false},                 // headings
        {1, 4, Qt::white, "r1c4", false},              // "Globale" is never current nor muted
        {2, 0, Qt::white, "r2c0", true},               // the channel column is centred
        {4, 1, kColoreRigaMuta, "r4c1", false},        // its mute cell reads "Si"
        {8, 4, kColoreRigaMuta, "Si", false},          // a slider's channel reads "Si" whatever the cell
        {8, 1, kColoreRigaMuta, "r8c1", false},
        {6, 3, kColoreRigaCorrente, "r6c3", false},    // the current row
    };
    for (const TCaso& c : casi) {
        const TAspettoCellaCanali a = AspettoCellaCanali(griglia_, c.Riga, c.Colonna, stato_);
        EXPECT_EQ(a.Sfondo, c.Sfondo) << c.Riga << "," << c.Colonna;
        EXPECT_EQ(a.Testo.toStdString(), c.Testo) << c.Riga << "," << c.Colonna;
        EXPECT_EQ(a.Centrato, c.Centrato) << c.Riga << "," << c.Colonna;
    }
    // The current row wins over its mute; without a fifth column nothing reads as muted.
    corrente_ = 4;
    EXPECT_EQ(AspettoCellaCanali(griglia_, 4, 1, stato_).Sfondo, kColoreRigaCorrente);
    griglia_.setColumnCount(4);
    corrente_ = 1;
    slider_ = 0;
    EXPECT_EQ(AspettoCellaCanali(griglia_, 4, 1, stato_).Sfondo, QColor(Qt::white));
}

TEST_F(DisegnoGriglia, LaGrigliaDipintaMostraIColori) {
    griglia_.setItemDelegate(new TDisegnoGrigliaCanali(&griglia_, stato_));
    griglia_.horizontalHeader()->hide();
    griglia_.verticalHeader()->hide();
    griglia_.resize(600, 600);
    corrente_ = 3;
    slider_ = 5;  // row 6
    const QImage immagine = griglia_.grab().toImage();
    const auto colore = [&](int riga) {
        return immagine.pixelColor(griglia_.frameWidth() + griglia_.columnViewportPosition(1) + 2,
                                   griglia_.frameWidth() + griglia_.rowViewportPosition(riga) + 2);
    };
    EXPECT_EQ(colore(0), kFisso);
    EXPECT_EQ(colore(1), QColor(Qt::white));
    EXPECT_EQ(colore(3), kColoreRigaCorrente);
    EXPECT_EQ(colore(4), kColoreRigaMuta);
    EXPECT_EQ(colore(6), kColoreRigaMuta);
    EXPECT_EQ(colore(7), QColor(Qt::white));
}

}  // namespace
