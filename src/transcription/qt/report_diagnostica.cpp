#include "transcription/qt/report_diagnostica.h"

#include <QDialog>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include "services/lingua_avvio.h"
#include "platform/qt/apertura_finestra.h"

namespace {

class MemoReport : public QPlainTextEdit {
public:
    MemoReport(QDialog* finestra, const TDoppioClickReport& doppioClick)
        : QPlainTextEdit(finestra), finestra_(finestra), doppioClick_(doppioClick) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent* evento) override {
        QPlainTextEdit::mouseDoubleClickEvent(evento);
        const QTextCursor cursore = textCursor();
        const QTextBlock riga = cursore.block();
        if (!riga.isValid() || !doppioClick_) return;
        const QString testo = riga.text();
        // Characters as the line's code points: a character outside the BMP is one, not two.
        const int colonna = static_cast<int>(testo.left(cursore.positionInBlock()).toUcs4().size()) + 1;
        if (doppioClick_(testo.toStdString(), colonna)) finestra_->accept();
    }

private:
    QDialog* finestra_;
    TDoppioClickReport doppioClick_;
};

}  // namespace

void MostraReportDiagnostica(QWidget* proprietario, const std::string& titolo, const std::string& testo,
                             const TDoppioClickReport& doppioClick) {
    QDialog finestra(proprietario);
    finestra.setObjectName("FormReportDiagnostica");
    finestra.setWindowTitle(QString::fromStdString(titolo));
    finestra.setSizeGripEnabled(true);
    finestra.setMinimumSize(520, 320);
    finestra.resize(680, 360 + 48);
    auto* layout = new QVBoxLayout(&finestra);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* memo = new MemoReport(&finestra, doppioClick);
    memo->setObjectName("MemoReport");
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memo->setPlainText(QString::fromStdString(testo));
    memo->setToolTip(QString::fromStdString(
        TestoLingua("Doppio clic su un timestamp per raggiungere quel punto nel preascolto MIDI.",
                    "Double-click a timestamp to seek to that point in the MIDI preview.")));
    layout->addWidget(memo);
    auto* pannello = new QFrame(&finestra);
    pannello->setFixedHeight(48);
    auto* chiudi = new QPushButton(QString::fromStdString(TestoLingua("Chiudi", "Close")), pannello);
    chiudi->setObjectName("BtnChiudiReport");
    chiudi->setFixedSize(88, 32);
    auto* riga = new QHBoxLayout(pannello);
    riga->setContentsMargins(0, 8, 16, 8);
    riga->addStretch();
    riga->addWidget(chiudi, 0, Qt::AlignTop);
    QObject::connect(chiudi, &QPushButton::clicked, &finestra, &QDialog::reject);
    layout->addWidget(pannello);
    platform::ApriNelloSchermo(&finestra);
    finestra.exec();
}
