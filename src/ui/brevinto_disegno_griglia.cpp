#include "ui/brevinto_disegno_griglia.h"
#include "platform/qt/chiamate_accodate.h"

#include <QPainter>
#include <QTableWidget>

#include <utility>

namespace {

constexpr int kColonnaMuto = 4;
constexpr int kMargineTesto = 4;

QString TestoCella(const QTableWidget& griglia, int riga, int colonna) {
    const QTableWidgetItem* cella = griglia.item(riga, colonna);
    return cella ? cella->text() : QString();
}

}  // namespace

TAspettoCellaCanali AspettoCellaCanali(const QTableWidget& griglia, int riga, int colonna,
                                       const TStatoDisegnoGriglia& stato) {
    TAspettoCellaCanali aspetto;
    aspetto.Testo = TestoCella(griglia, riga, colonna);
    aspetto.Centrato = colonna == 0;
    aspetto.Sfondo = riga == 0 ? stato.ColoreFisso : stato.ColoreCelle;
    if (riga < 2) return aspetto;
    const bool colonnaMuto = griglia.columnCount() > kColonnaMuto;
    const bool slider = stato.MutoDaSlider && stato.MutoDaSlider(riga - 1);
    if (slider && colonna == kColonnaMuto) aspetto.Testo = QStringLiteral("Si");
    if (stato.RigaCorrente && riga == stato.RigaCorrente())
        aspetto.Sfondo = kColoreRigaCorrente;
    else if (slider || (colonnaMuto && TestoCella(griglia, riga, kColonnaMuto) == QStringLiteral("Si")))
        aspetto.Sfondo = kColoreRigaMuta;
    return aspetto;
}

TDisegnoGrigliaCanali::TDisegnoGrigliaCanali(QTableWidget* griglia, TStatoDisegnoGriglia stato)
    : QStyledItemDelegate(griglia), griglia_(griglia), stato_(std::move(stato)) {
    // The current row's colour spans the whole row, beyond the two cells the view repaints.
    connect(griglia, &QTableWidget::currentCellChanged, griglia->viewport(),
            platform::Protetto([griglia] { griglia->viewport()->update(); }));
}

void TDisegnoGrigliaCanali::paint(QPainter* pittore, const QStyleOptionViewItem& opzione,
                                  const QModelIndex& indice) const {
    const TAspettoCellaCanali aspetto = AspettoCellaCanali(*griglia_, indice.row(), indice.column(), stato_);
    pittore->save();
    pittore->fillRect(opzione.rect, aspetto.Sfondo);
    const QRect area = aspetto.Centrato ? opzione.rect : opzione.rect.adjusted(kMargineTesto, 0, 0, 0);
    pittore->setFont(opzione.font);
    pittore->setPen(Qt::black);
    pittore->drawText(area, (aspetto.Centrato ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                      opzione.fontMetrics.elidedText(aspetto.Testo, Qt::ElideRight, area.width()));
    pittore->restore();
}
