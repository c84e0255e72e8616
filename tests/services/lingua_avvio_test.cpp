/*
 * Checks which language the program starts in, how the choice is saved in the settings file, and
 * the upkeep around it: deleting an old settings file and logging failures to change the texts.
 * The fixture clears the locale variables and moves HOME to a temporary folder, so the settings
 * and log paths fall inside it.
 */
#include "services/lingua_avvio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "support/ambiente_prova.h"
#include "services/cartelle.h"
#include "services/lingua.h"
#include "support/file_temp.h"

namespace {

class LinguaAvvio : public ::testing::Test {
protected:
    void SetUp() override {
        // Otherwise the locale of the machine would decide the cases that have no saved value.
        for (const char* nome : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) ambiente.Togli(nome);
        ambiente.Imposta("HOME", dir.percorso().string());
        // The folders are kept from the first request, so they must be forgotten once HOME has
        // changed.
        AzzeraCartelleZor();
    }
    void TearDown() override {
        AzzeraCartelleZor();
        SetLanguage(langIT);
    }

    CartellaTest dir;
    AmbienteProva ambiente;
};

TEST_F(LinguaAvvio, SavedValueElseTheLocale) {
    struct Caso {
        const char* salvata;
        const char* lcAll;
        const char* lang;
        const char* language;
        // 0 is Italian and 1 is English.
        int atteso;
    };
    // A saved value that is not blank decides alone: "english" gives 0 even under en_US, as only
    // the exact "English", once trimmed, gives 1. Otherwise LC_ALL beats LANG ("C" over it_IT
    // gives 1), LANGUAGE beats LANG ("it" over en_US gives 0), and no locale at all gives 0.
    for (const Caso& caso : {
             Caso{"English", "", "it_IT.UTF-8", "", 1},
             Caso{"  English ", "", "", "", 1},
             Caso{"english", "", "en_US", "", 0},
             Caso{"Deutsch", "", "", "", 0},
             Caso{"", "", "it_IT.UTF-8", "", 0},
             Caso{"", "", "de_DE.UTF-8", "", 1},
             Caso{"", "", "", "", 0},
             Caso{"", "", "en_US", "it", 0},
             Caso{"", "IT", "", "", 0},
             Caso{"", "C", "it_IT", "", 1},
             Caso{"", "", "", "fr", 1},
         }) {
        // Each case has its own object, so its variables do not reach the next one.
        AmbienteProva locale;
        for (const auto& [nome, valore] : {std::pair{"LC_ALL", caso.lcAll}, std::pair{"LANG", caso.lang},
                                           std::pair{"LANGUAGE", caso.language}}) {
            // An empty entry leaves the variable unset instead of setting it to an empty text.
            if (*valore != '\0') locale.Imposta(nome, valore);
        }
        EXPECT_EQ(IndiceLinguaAvvio(caso.salvata), caso.atteso)
            << caso.salvata << "|" << caso.lcAll << "|" << caso.lang << "|" << caso.language;
    }
}

TEST_F(LinguaAvvio, ChoiceIsWrittenBackAndReadTrimmed) {
    EXPECT_EQ(LeggiLinguaSalvata(), "");
    SalvaLinguaScelta("English");
    EXPECT_EQ(LeggiLinguaSalvata(), "English");
    std::ofstream(PercorsoIniPrincipale()) << "[Impostazioni]\nLingua=  Italiano \n";
    EXPECT_EQ(LeggiLinguaSalvata(), "Italiano");
}

TEST_F(LinguaAvvio, LegacyVideoSettingsAreDeleted) {
    std::ofstream(dir.file("velisto.ini")) << "[x]\n";
    CancellaVelistoIniLegacy();
    EXPECT_FALSE(std::filesystem::exists(dir.file("velisto.ini")));
    // Calling it again with the file already gone must do no harm.
    CancellaVelistoIniLegacy();
}

TEST_F(LinguaAvvio, FailedReTextingIsLoggedOneLineEach) {
    RegistraErroreLingua("brevinto", std::runtime_error("etichetta mancante"));
    RegistraErroreLingua("velisto", std::logic_error("x"));
    std::ifstream log(CartellaLogZor() + "cambio_lingua_errore.log");
    std::stringstream testo;
    testo << log.rdbuf();
    const std::regex atteso(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  accesso -> brevinto: std::runtime_error: etichetta mancante\n)"
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  accesso -> velisto: std::logic_error: x\n)");
    EXPECT_TRUE(std::regex_match(testo.str(), atteso)) << testo.str();
}

// This test has no fixture to restore the language, so it has to finish in Italian itself.
TEST(TestoLingua, FollowsTheLanguage) {
    SetLanguage(langEN);
    EXPECT_EQ(TestoLingua("Aiuto", "Help"), "Help");
    SetLanguage(langIT);
    EXPECT_EQ(TestoLingua("Aiuto", "Help"), "Aiuto");
}

}  // namespace
