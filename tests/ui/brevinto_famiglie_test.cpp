/*
 * Drives the whole window through the ways a channel can be given a SoundFont: the grid's
 * right-click menu, the search by name and the family commands for one row or for the grid. The
 * fixture writes a two-channel song and the bank files into a temporary home, and the tests read
 * the results back from the grid cells, the recorded dialogs and the diagnostic log. Row 2 of the
 * grid stands for channel 1 and row 3 for channel 2, with the bank in column 1. The family table
 * is saved before the song is loaded, because the grid is then filled from it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "analysis/stato_proteggi_canto.h"
#include "audio/motore_sfizz.h"
#include "platform/file_ini.h"
#include "platform/cede_ui.h"
#include "services/cartelle.h"
#include "services/lingua.h"
#include "services/log_diagnosi.h"
#include "services/stato_servizi.h"
#include "settings/famiglie_banchi.h"
#include "support/canzone_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/dialogo_modale.h"
#include "support/file_temp.h"
#include "ui/brevinto.h"

namespace fs = std::filesystem;
using namespace canzone_prova;

namespace {

// The window in a home of its own with a song playing a piano on channel 1 and an electric
// piano on channel 2, and a family table in its settings file.
class FamiglieBrevinto : public ::testing::Test {
protected:
    // The language is set before the window is built, because the tests compare Italian messages
    // word for word. Program 4 on the second channel is what later resolves to family 17.
    void SetUp() override {
        ReimpostaStatoServizi();
        SetLanguage(langIT);
        TArrayEventi traccia{Programma(0, 0, 0), Programma(0, 1, 4)};
        AggiungiNota(traccia, 0, 400, 0, 60, 100);
        AggiungiNota(traccia, 480, 400, 1, 67, 100);
        ScriviCanzone(midi_, {traccia});
        finestra_ = std::make_unique<TFbrevinto>();
    }
    void TearDown() override {
        // The window is destroyed first, while the hook and the shared state are still there;
        // clearing them afterwards lets the next test start fresh.
        finestra_.reset();
        HookCedeUI = nullptr;
        AzzeraStatoProteggiCanto();
        ReimpostaStatoServizi();
    }
    // The one-byte default content is enough where a test needs a bank's name and path but no
    // sound.
    std::string Banco(const std::string& nome, const std::string& testo = "x") {
        const std::string p = dir_.file(nome);
        fs::create_directories(fs::path(p).parent_path());
        ScriviContenuto(p, testo);
        return p;
    }
    // Every family is marked active, so its path alone decides whether it has a bank of a type.
    // The table goes to the window's own settings file, so finestra_ must exist and sf2_ and sfz_
    // must be filled first.
    void SalvaTabella() {
        TFamAttivoArray attivi;
        attivi.fill(1);
        SalvaFamiglieSfDoppie(finestra_->PercorsoIni, sfz_, sf2_, attivi);
    }
    void ScegliMotore(int indice) {
        auto voci = finestra_->Suono->RadioGroupMotore->findChildren<QRadioButton*>();
        ASSERT_LT(indice, voci.size());
        voci[indice]->click();
        QCoreApplication::processEvents();  // the change runs after the click
    }
    void CaricaBrano() {
        finestra_->f_midikar->ImpostaFileName(midi_);
        QCoreApplication::processEvents();
    }
    std::string Cella(int r, int c) const {
        const auto* voce = finestra_->P_sf2->sg_canaliConfig->item(r, c);
        return voce ? voce->text().toStdString() : std::string();
    }
    // A real right click on a grid row; scelta picks from the pop-up while it is open.
    void ClicDestro(int riga, const std::function<void(QMenu&)>& scelta) {
        QTableWidget* g = finestra_->P_sf2->sg_canaliConfig;
        // The emit below stays in the pop-up's event loop, so the choice has to come from a timer
        // armed beforehand. The lambda holds scelta by reference, and closing the pop-up last lets
        // the emit return.
        QTimer::singleShot(50, [&] {
            scelta(*finestra_->P_sf2->MenuSFAlternativi);
            finestra_->P_sf2->PopupGriglia->close();
        });
        emit g->customContextMenuRequested(QPoint(5, g->rowViewportPosition(riga) + 2));
    }
    static QAction* Voce(QMenu& menu, const std::string& titolo) {
        for (QAction* a : menu.actions())
            if (a->text().toStdString() == titolo) return a;
        ADD_FAILURE() << titolo;
        return nullptr;
    }
    // The order of the dialogs is kept, so back() is the latest message; other kinds of dialog do
    // not enter the count.
    std::vector<std::string> Messaggi() const {
        std::vector<std::string> testi;
        for (const auto& c : dialoghi_.Chiamate)
            if (c.Genere == "Messaggio") testi.push_back(c.Testo);
        return testi;
    }

    // dir_ comes first because casa_ and midi_ are initialised from it.
    CartellaTest dir_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::string midi_ = dir_.file("home/Music/brano.mid");
    TSoundFontFamiglieArray sfz_{};
    TSoundFontFamiglieArray sf2_{};
    std::unique_ptr<TFbrevinto> finestra_;
};

}  // namespace

// The family table names Piano.sf2 alone; the other two banks are offered because they lie in the
// same folder.
TEST_F(FamiglieBrevinto, RightClickPicksAnotherBankOfTheFamilyFolder) {
    const std::string cartella = dir_.file("famiglie/");
    sf2_[0] = Banco("famiglie/Piano.sf2");
    const std::string altro = Banco("famiglie/Piano Due.sf2");
    const std::string sparito = Banco("famiglie/Sparito.sf2");
    SalvaTabella();
    CaricaBrano();
    ScegliMotore(1);
    EXPECT_EQ(Cella(2, 1), sf2_[0]) << "the family fill of the unsaved grid";
    const std::string traccia = Cella(2, 2);
    EXPECT_EQ(traccia.rfind("Attivo - ", 0), 0u);

    ClicDestro(2, [&](QMenu& menu) {
        EXPECT_TRUE(menu.isEnabled());
        EXPECT_FALSE(finestra_->P_sf2->UsaSfzFamiglia->isVisible());
        EXPECT_TRUE(finestra_->P_sf2->UsaSf2Famiglia->isVisible());
        EXPECT_NE(Voce(menu, cartella), nullptr);
        for (QAction* a : menu.actions()) EXPECT_NE(a->text().toStdString(), "Piano.sf2") << "the current bank";
        Voce(menu, "Piano Due.sf2")->trigger();
    });
    EXPECT_EQ(finestra_->P_sf2->RigaSelezionata, 2);
    EXPECT_EQ(Cella(2, 1), altro);
    EXPECT_TRUE(finestra_->P_sf2->GrigliaModificata);
    EXPECT_EQ(Cella(2, 2), traccia);

    ClicDestro(2, [&](QMenu& menu) {
        // The file disappears while the menu is already open, so its entry can still be triggered;
        // the choice is refused and the cell keeps the earlier bank.
        fs::remove(sparito);
        Voce(menu, "Sparito.sf2")->trigger();
    });
    EXPECT_EQ(Cella(2, 1), altro);
    ASSERT_FALSE(Messaggi().empty());
    EXPECT_EQ(Messaggi().back(), "File SoundFont non trovato: " + sparito);

    // The handler takes the path from the action's data, so an action outside the menu can stand
    // for a choice. The SFZ exists but its sample was never written, and row 2 is still the
    // selected row.
    QAction muto;
    muto.setData(QString::fromStdString(Banco("muto.sfz", "<region> sample=manca.wav\n")));
    finestra_->SFAlternativoClick(&muto);
    EXPECT_EQ(Messaggi().back(), "Questo SFZ non trova i suoi campioni audio su disco: suonerebbe muto.");
    EXPECT_EQ(Cella(2, 1), altro);
}

TEST_F(FamiglieBrevinto, EngineZeroRefusesTheMenuAndTheFamilyCommands) {
    CaricaBrano();
    ScegliMotore(0);
    // Counted after the engine change, so earlier messages stay out of the sums: the row click
    // adds one, and the two commands bring the total to prima + 3.
    const size_t prima = Messaggi().size();
    finestra_->sg_canaliConfigMouseDown(3);
    EXPECT_FALSE(finestra_->P_sf2->MenuSFAlternativi->isEnabled());
    ASSERT_EQ(Messaggi().size(), prima + 1);
    EXPECT_EQ(Messaggi().back().rfind("Con il motore \"", 0), 0u);
    finestra_->P_sf2->UsaSFFamigliaClick(2);
    finestra_->P_sf2->RiempiFamiglieGrigliaClick(2);
    EXPECT_EQ(Messaggi().size(), prima + 3);
    EXPECT_EQ(Cella(3, 1), "");
}

TEST_F(FamiglieBrevinto, SearchFindsABankNearTheGridBanks) {
    const std::string vicino = Banco("libreria/fiati/legni/Clarinetto.sf2");
    const std::string sax = Banco("libreria/ottoni/Alto SAX.sf2");
    Banco("libreria/ottoni/Tromba.sf2");
    CaricaBrano();
    ScegliMotore(1);
    // The search starts from banks already in the grid, here on row 5, while row 3 receives the
    // result. From libreria/fiati/legni it must climb two levels to libreria before it can go down
    // to ottoni.
    finestra_->P_sf2->sg_canaliConfig->item(5, 1)->setText(QString::fromStdString(vicino));
    finestra_->sg_canaliConfigMouseDown(3);
    // The text is trimmed and matched without regard to case, so it finds Alto SAX.sf2 and not
    // Tromba.sf2. The callback is registered before the click, which does not return until the
    // result window closes.
    dialoghi_.Percorsi = {"  sax "};
    QuandoAperto("FinestraCercaSF", [&](QDialog* finestra) {
        EXPECT_EQ(finestra->windowTitle().toStdString(), "Cerca \"sax\": 1 trovati");
        auto* lista = finestra->findChild<QListWidget*>(QStringLiteral("ListaCercaSF"));
        ASSERT_NE(lista, nullptr);
        EXPECT_EQ(lista->item(0)->text().toStdString(), "Alto SAX.sf2    [" + dir_.file("libreria/ottoni") + "]");
        finestra->accept();
    });
    finestra_->SFCercaClick();
    EXPECT_EQ(Cella(3, 1), sax);

    dialoghi_.Percorsi = {"violino"};
    finestra_->SFCercaClick();
    EXPECT_EQ(Messaggi().back(), "Nessun SoundFont trovato per \"violino\".");
}

TEST_F(FamiglieBrevinto, FamilyCommandsForOneAndForAllChannels) {
    sf2_[0] = Banco("piano.sf2");
    // *sine is a generator built into sfizz, so this bank needs no sample file. Family 0 gets no
    // SFZ, which the refusal and the emptied cell below rely on.
    sfz_[17] = Banco("rhodes.sfz", "<region> sample=*sine\n");
    sf2_[17] = Banco("rhodes.sf2");
    SalvaTabella();
    CaricaBrano();
    ScegliMotore(1);
    // Emptied because the family fill has already put the same SF2 there, which would hide whether
    // the command works.
    finestra_->P_sf2->sg_canaliConfig->item(3, 1)->setText(QString());
    finestra_->sg_canaliConfigMouseDown(3);
    finestra_->P_sf2->UsaSFFamigliaClick(2);
    EXPECT_EQ(Cella(3, 1), sf2_[17]);
    // Family 17 does have an SFZ, but with engine 1 selected the cell keeps its SF2.
    finestra_->P_sf2->UsaSFFamigliaClick(1);
    EXPECT_EQ(Cella(3, 1), sf2_[17]);
    finestra_->sg_canaliConfigMouseDown(2);
    finestra_->P_sf2->UsaSFFamigliaClick(1);
    EXPECT_EQ(Messaggi().back(), "Nessun file SFZ assegnato alla famiglia \"" + NomeFamigliaSf(0) +
                                     "\".\nImpostalo in Opzioni > SoundFont per famiglia di strumenti.");

    // The skip comes after the checks that need no SFZ engine, so those still run where the
    // renderer is absent.
    if (!IsSfizzAvailable()) GTEST_SKIP() << "sfizz_render not built";
    // "Replace all: family SFZ" selects the SFZ engine and leaves the piano without an SFZ empty.
    finestra_->P_sf2->RiempiFamiglieGrigliaClick(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(finestra_->Suono->IndiceMotore(), 2);
    EXPECT_EQ(Cella(2, 1), "");
    EXPECT_EQ(Cella(3, 1), sfz_[17]);
    // Of the song's two channels just the second has a family SFZ, hence the count of 1.
    EXPECT_EQ(Messaggi().back().rfind("SoundFont di famiglia assegnati a 1 canali attivi.", 0), 0u);
    EXPECT_NE(ContenutoFile(PercorsoLogDiagnosi()).find("SF di famiglia: assegnati 1 canali, tipo 1"),
              std::string::npos);
}
