/*
 * Tests the modal window that lists the stored songs, from search and loading to folder scan and
 * removal. SetUp leaves three registered songs, one of them without its file. Since
 * ScegliBranoDaArchivio blocks until the window closes, each test first queues its steps with
 * Dentro and then makes the call, checking the returned path and the dialogs afterwards.
 */
#include "app/qt/archivio_finestra.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>

#include "services/archivio.h"
#include "app/qt/finestre_prova.h"

namespace {

class ArchivioFinestra : public FinestreProva {
protected:
    void SetUp() override {
        FinestreProva::SetUp();
        ReimpostaStatoArchivio();
        // Set after the reset, which would otherwise discard it, and before RegistraBrano, which
        // needs to know where to record.
        ImpostaPercorsoArchivio(PercorsoIniPrincipale());
        for (const char* nome : {"rock/Zeta.mid", "pop/alfa.mid", "pop/Manca.mid"}) {
            const std::string percorso = dir.file(nome);
            std::filesystem::create_directories(std::filesystem::path(percorso).parent_path());
            std::ofstream(percorso) << "MThd";
            RegistraBrano(percorso);
        }
        // Deleted after being registered, so the archive keeps an entry whose file is missing.
        std::filesystem::remove(dir.file("pop/Manca.mid"));
        // Clears the state left by the registrations, so the window has to read the songs back
        // from the settings file.
        ReimpostaStatoArchivio();
    }
    void TearDown() override {
        ReimpostaStatoArchivio();
        FinestreProva::TearDown();
    }

    // Runs the steps inside the modal window once it is shown.
    static void Dentro(std::function<void(TFrmArchivio&)> passi) {
        QTimer::singleShot(0, [passi] {
            auto* finestra = qobject_cast<TFrmArchivio*>(QApplication::activeModalWidget());
            if (finestra == nullptr) {
                ADD_FAILURE() << "no archive window";
                return;
            }
            passi(*finestra);
            if (finestra->isVisible()) finestra->ChiudiClick();
        });
    }

    static std::vector<std::string> Righe(const TFrmArchivio& finestra) {
        std::vector<std::string> righe;
        for (int i = 0; i < finestra.Lista->topLevelItemCount(); ++i) {
            righe.push_back(finestra.Lista->topLevelItem(i)->text(0).toStdString());
        }
        return righe;
    }
};

TEST_F(ArchivioFinestra, SearchSelectAndLoad) {
    Dentro([this](TFrmArchivio& f) {
        EXPECT_EQ(f.windowTitle().toStdString(), "Archivio Brani Midi");
        // Sorted without regard to case: the songs were registered as Zeta, alfa, Manca, and plain
        // byte order would put alfa last.
        EXPECT_EQ(Righe(f), (std::vector<std::string>{"alfa", "Manca", "Zeta"}));
        EXPECT_EQ(f.Lista->topLevelItem(1)->foreground(0).color(), QColor(255, 0, 0));
        EXPECT_EQ(f.Lista->topLevelItem(0)->text(1).toStdString(), dir.file("pop") + "/");
        EXPECT_EQ(f.Lista->topLevelItem(0)->text(3).toStdString(), "1");
        EXPECT_EQ(f.LblStato->text().toStdString(),
                  "3 brani (3 mostrati). In rosso: file o abbinamento non piu' presente.");
        EXPECT_FALSE(f.BtnCarica->isEnabled());

        // A missing file is said so and the window stays.
        f.Lista->setCurrentItem(f.Lista->topLevelItem(1));
        f.CaricaClick();
        EXPECT_TRUE(f.isVisible());

        // Blanks around the text and its case are ignored. "rock" occurs in the folder and not in
        // the name Zeta, so the path is searched too.
        f.Cerca->setText(QStringLiteral("  ROCK "));
        EXPECT_EQ(Righe(f), (std::vector<std::string>{"Zeta"}));
        EXPECT_EQ(f.LblStato->text().toStdString(),
                  "3 brani (1 mostrati). In rosso: file o abbinamento non piu' presente.");
        f.Lista->setCurrentItem(f.Lista->topLevelItem(0));
        EXPECT_TRUE(f.BtnCarica->isEnabled());
        f.CaricaClick();
    });
    EXPECT_EQ(ScegliBranoDaArchivio(nullptr, arMidi), dir.file("rock/Zeta.mid"));
    ASSERT_EQ(dialoghi.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi.Chiamate[0].Testo, "Il file non e' piu' presente:\n" + dir.file("pop/Manca.mid"));
    EXPECT_EQ(StatoArchivio.PercorsoArchivio, "");  // the archive in use before is given back
}

TEST_F(ArchivioFinestra, ScanRebuildsTheListAndRemoveAsksFirst) {
    std::filesystem::create_directories(dir.file("brani/Nuovo_Files"));
    // Nuovo has its _sf2.txt in the Nuovo_Files folder beside it, while Solo_sf2.txt has no MIDI
    // and gives the one unmatched file in the status.
    std::ofstream(dir.file("brani/Nuovo.mid")) << "MThd";
    std::ofstream(dir.file("brani/Nuovo_Files/Nuovo_sf2.txt")) << "[x]\n";
    std::ofstream(dir.file("brani/Solo_sf2.txt")) << "[x]\n";
    dialoghi.Percorsi = {dir.file("brani")};
    dialoghi.Risposte = {platform::RispostaMessaggio::rmNo, platform::RispostaMessaggio::rmSi};
    Dentro([this](TFrmArchivio& f) {
        f.ScansionaClick();
        // The scan replaces the list instead of adding to it: the three songs from SetUp are gone.
        EXPECT_EQ(Righe(f), (std::vector<std::string>{"Nuovo"}));
        EXPECT_EQ(f.LblStato->text().toStdString(),
                  "Scansione conclusa: elenco ricreato con 1 brani, 1 file senza abbinamento.");
        EXPECT_EQ(f.BtnScansiona->text().toStdString(), "Scansiona cartella...");
        EXPECT_EQ(f.Lista->topLevelItem(0)->text(3).toStdString(), "0");
        f.Lista->setCurrentItem(f.Lista->topLevelItem(0));
        f.RimuoviClick();  // No
        EXPECT_EQ(Righe(f).size(), 1u);
        f.RimuoviClick();  // Yes
        EXPECT_TRUE(Righe(f).empty());
    });
    // Closing without loading returns an empty path.
    EXPECT_EQ(ScegliBranoDaArchivio(nullptr, arMidi), "");
    // One folder choice and two removal questions, so index 1 is the first question.
    ASSERT_EQ(dialoghi.Chiamate.size(), 3u);
    EXPECT_EQ(dialoghi.Chiamate[1].Titolo, "Togli dall'elenco");
    // Removal takes the song off the list and leaves its file on disk.
    EXPECT_TRUE(std::filesystem::exists(dir.file("brani/Nuovo.mid")));
}

}  // namespace
