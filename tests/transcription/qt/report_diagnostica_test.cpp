// The modal report window of the MIDI diagnostics, driven offscreen by its object names.
#include "transcription/qt/report_diagnostica.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>

#include <optional>

#include "services/lingua.h"
#include "transcription/diagnostica_midi.h"

namespace {

// Double-clicks the memo where the character `posizione` of the whole text is.
void DoppioClic(QPlainTextEdit* memo, int posizione) {
    QTextCursor cursore(memo->document());
    cursore.setPosition(posizione);
    const QPoint punto = memo->cursorRect(cursore).center() + QPoint(2, 0);
    QMouseEvent evento(QEvent::MouseButtonDblClick, punto, memo->viewport()->mapToGlobal(punto), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo->viewport(), &evento);
}

}  // namespace

TEST(ReportDiagnostica, DoubleClickOnATimestampClosesAndGivesItsSecond) {
    SetLanguage(langEN);
    const QString riga1 = QString::fromUtf8("Winds — fast run: 4 attacks — Sax (channel 3) — 0:12.5–0:14.0");
    const std::string testo = (riga1 + "\nno time here").toStdString();
    std::optional<int32_t> secondo;
    int clic = 0;
    bool controllato = false;
    QTimer::singleShot(0, [&] {
        auto* finestra = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(finestra, nullptr);
        EXPECT_EQ(finestra->objectName(), "FormReportDiagnostica");
        EXPECT_EQ(finestra->windowTitle(), "Preliminary MIDI review");
        auto* memo = finestra->findChild<QPlainTextEdit*>("MemoReport");
        ASSERT_NE(memo, nullptr);
        EXPECT_TRUE(memo->isReadOnly());
        EXPECT_EQ(memo->toolTip(), "Double-click a timestamp to seek to that point in the MIDI preview.");
        EXPECT_EQ(finestra->findChild<QPushButton*>("BtnChiudiReport")->text(), "Close");
        DoppioClic(memo, static_cast<int>(riga1.size()) + 4);  // the line without timestamps
        EXPECT_TRUE(finestra->isVisible());
        DoppioClic(memo, static_cast<int>(riga1.indexOf("0:14.0")) + 3);
        controllato = true;
        if (finestra->isVisible()) finestra->reject();
    });
    MostraReportDiagnostica(nullptr, "Preliminary MIDI review", testo, [&](const std::string& riga, int colonna) {
        ++clic;
        secondo = SecondoTimestampVicino(riga, colonna);
        return secondo.has_value();
    });
    EXPECT_TRUE(controllato);
    EXPECT_EQ(clic, 2);
    EXPECT_EQ(secondo, 14);
    SetLanguage(langIT);
}

TEST(ReportDiagnostica, CloseButtonClosesWithoutChoice) {
    QTimer::singleShot(0, [] {
        auto* finestra = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(finestra, nullptr);
        EXPECT_EQ(finestra->findChild<QPushButton*>("BtnChiudiReport")->text(), "Chiudi");
        finestra->findChild<QPushButton*>("BtnChiudiReport")->click();
    });
    bool chiamato = false;
    MostraReportDiagnostica(nullptr, "Analisi", "0:01.0", [&](const std::string&, int) { return chiamato = true; });
    EXPECT_FALSE(chiamato);
}
