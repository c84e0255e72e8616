#include "app/qt/informazioni_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <thread>

#include "app/qt/finestre_prova.h"

namespace {

class InformazioniApp : public FinestreProva {};

TEST_F(InformazioniApp, AboutBoxInTheLanguageWithAMailLink) {
    ScriviProgrammaFinto(dir.file("bin"), "xdg-open",
                         "printf '%s' \"$1\" > \"$0.tmp\" && /bin/mv \"$0.tmp\" \"" + dir.file("aperto") + "\"");
    SetLanguage(langEN);
    std::vector<std::string> righe;
    QTimer::singleShot(0, [&righe] {
        auto* dialogo = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialogo, nullptr);
        EXPECT_EQ(dialogo->windowTitle().toStdString(), "About Tobrisa");
        EXPECT_EQ(dialogo->width(), 400);
        const QList<QLabel*> etichette = dialogo->findChildren<QLabel*>();
        for (const QLabel* etichetta : etichette) righe.push_back(etichetta->text().toStdString());
        if (etichette.size() == 5) platform::Eventi(etichette[3]).OnClick(etichette[3]);
        dialogo->accept();
    });
    MostraInformazioniApp();
    ASSERT_EQ(righe.size(), 5u);
    EXPECT_EQ(righe[0], "Tobrisa");
    EXPECT_EQ(righe[1], "Version " TOBRISA_VERSION);
    EXPECT_EQ(righe[2], "A product of Tobrisa");
    for (int i = 0; i < 300 && !std::filesystem::exists(dir.file("aperto")); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream aperto(dir.file("aperto"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aperto), {}), "mailto:" + righe[3]);
}

}  // namespace
