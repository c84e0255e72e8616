/*
 * Checks the lines of the About box with and without the distribution section in the INI file. A
 * helper queues a callback and opens the modal box; inside the box's event loop the callback reads
 * the labels, clicks one if asked and closes it, so each test gets the texts back as a list. The
 * INI file and the language have to be set before the box opens.
 */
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

class InformazioniApp : public FinestreProva {
protected:
    // The texts of the About box's lines, top to bottom; the line `clic` (-1 none) is clicked.
    std::vector<std::string> Righe(int clic = -1) {
        std::vector<std::string> righe;
        // Queued before the box opens, because the opening call blocks until accept() ends it.
        QTimer::singleShot(0, [&righe, clic] {
            auto* dialogo = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialogo, nullptr);
            EXPECT_EQ(dialogo->windowTitle().toStdString(), "About Tobrisa");
            EXPECT_EQ(dialogo->width(), 400);
            const QList<QLabel*> etichette = dialogo->findChildren<QLabel*>();
            for (const QLabel* etichetta : etichette) righe.push_back(etichetta->text().toStdString());
            if (clic >= 0 && clic < etichette.size()) platform::Eventi(etichette[clic]).OnClick(etichette[clic]);
            dialogo->accept();
        });
        MostraInformazioniApp();
        return righe;
    }
};

TEST_F(InformazioniApp, WithoutADistributionOnlyTheNameAndVersion) {
    SetLanguage(langEN);
    EXPECT_EQ(Righe(), (std::vector<std::string>{"Tobrisa", "Version " TOBRISA_VERSION}));
}

TEST_F(InformazioniApp, AboutBoxInTheLanguageWithAMailLink) {
    ScriviProgrammaFinto(dir.file("bin"), "xdg-open",
                         "printf '%s' \"$1\" > \"$0.tmp\" && /bin/mv \"$0.tmp\" \"" + dir.file("aperto") + "\"");
    std::filesystem::create_directories(std::filesystem::path(PercorsoIniPrincipale()).parent_path());
    std::ofstream(PercorsoIniPrincipale()) << "[Distribuzione]\nProduttore=Casa Prova\nEmailProduttore=info@prova.org\n"
                                              "SitoProduttore=https://prova.org/\n";
    SetLanguage(langEN);
    // Lines count from 0, so 3 is the mail address.
    const std::vector<std::string> righe = Righe(3);
    EXPECT_EQ(righe, (std::vector<std::string>{"Tobrisa", "Version " TOBRISA_VERSION, "A product of Casa Prova",
                                               "info@prova.org", "https://prova.org/"}));
    for (int i = 0; i < 300 && !std::filesystem::exists(dir.file("aperto")); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream aperto(dir.file("aperto"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aperto), {}), "mailto:info@prova.org");
}

}  // namespace
