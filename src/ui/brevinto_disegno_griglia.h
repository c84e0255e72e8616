#pragma once
#include <QColor>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>

class QTableWidget;

// The owner drawing of the Brevinto window's channel grid: each cell filled with the colour
// of its row's state, its text in black on one line, cut with an ellipsis, centred in the
// channel column and 4 pixels from the left elsewhere. A channel that a mute slider selects
// is drawn muted and reads "Si" in its mute column, whatever the cell holds.

// What the drawing asks the window at paint time.
struct TStatoDisegnoGriglia {
    std::function<int()> RigaCorrente;             // the grid row the row commands act on
    std::function<bool(int canale)> MutoDaSlider;  // channel 1..16 selected by a mute slider
    QColor ColoreFisso;                            // the heading row
    QColor ColoreCelle;                            // every other row at rest
};

struct TAspettoCellaCanali {
    QColor Sfondo;
    QString Testo;
    bool Centrato = false;
};

inline const QColor kColoreRigaCorrente{214, 236, 228};
inline const QColor kColoreRigaMuta{246, 214, 214};

// The look of cell (riga, colonna) of the grid in the state given.
TAspettoCellaCanali AspettoCellaCanali(const QTableWidget& griglia, int riga, int colonna,
                                       const TStatoDisegnoGriglia& stato);

class TDisegnoGrigliaCanali final : public QStyledItemDelegate {
public:
    TDisegnoGrigliaCanali(QTableWidget* griglia, TStatoDisegnoGriglia stato);

    void paint(QPainter* pittore, const QStyleOptionViewItem& opzione, const QModelIndex& indice) const override;

private:
    const QTableWidget* griglia_;
    TStatoDisegnoGriglia stato_;
};
