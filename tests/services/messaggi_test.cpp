#include "services/messaggi.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "services/lingua.h"

namespace {

// Puts the process back in Italian whatever a test did.
class Messaggi : public ::testing::Test {
protected:
    void TearDown() override { SetLanguage(langIT); }
};

TEST_F(Messaggi, ItalianUntilTheLanguageIsChanged) {
    EXPECT_EQ(GetLanguage(), langIT);
    EXPECT_EQ(GetLocString("rsMenuAiuto"), "Aiuto");
    SetLanguage(langEN);
    EXPECT_EQ(GetLanguage(), langEN);
    EXPECT_EQ(GetLocString("rsMenuAiuto"), "Help");
    EXPECT_EQ(GetLocString("rsShowMessageErrorenelmixing"), "Mixing error: ");
    SetLanguage(langIT);
    EXPECT_EQ(GetLocString("rsMenuAiuto"), "Aiuto");
    EXPECT_EQ(GetLocString("rsShowMessageErrorenelmixing"), "Errore nel mixing: ");
}

TEST_F(Messaggi, UnknownKeysComeBackUnchanged) {
    for (const std::string chiave : {"rsmenuaiuto", "RSMENUAIUTO", "rsMenuAiuto ", "rsShowMessageNonEsiste", ""}) {
        EXPECT_EQ(GetLocString(chiave), chiave);
    }
}

TEST_F(Messaggi, KeysSharingATextAllGiveIt) {
    for (const TLanguage lingua : {langIT, langEN}) {
        SetLanguage(lingua);
        const std::string atteso = lingua == langEN ? "MIDI analysis error" : "Errore analisi MIDI";
        EXPECT_EQ(GetLocString("rsShowMessageErroreanalisiMIDI"), atteso);
        for (int n = 2; n <= 5; ++n) {
            EXPECT_EQ(GetLocString("rsShowMessageErroreanalisiMIDI" + std::to_string(n)), atteso);
        }
    }
}

// Every key but the menu caption follows from its Italian text: the prefix, the first 30
// ASCII letters and digits, and a number from 2 on when the base repeats. A slip in copying
// a text or a key shows up here.
TEST_F(Messaggi, TableKeysFollowTheirItalianTexts) {
    const auto tabella = TabellaMessaggi();
    ASSERT_EQ(tabella.size(), 150u);
    std::set<std::string_view> chiavi;
    std::map<std::string, int> basi;
    int domande = 0;
    for (const TMessaggio& messaggio : tabella) {
        SCOPED_TRACE(std::string(messaggio.Chiave));
        EXPECT_TRUE(chiavi.insert(messaggio.Chiave).second);
        EXPECT_FALSE(messaggio.Italiano.empty());
        EXPECT_FALSE(messaggio.Inglese.empty());
        // A prefix waiting for its detail is one in both languages.
        EXPECT_EQ(messaggio.Italiano.back() == ' ', messaggio.Inglese.back() == ' ');
        if (messaggio.Chiave == "rsMenuAiuto") continue;
        const bool domanda = messaggio.Chiave.starts_with("rsMessageDlg");
        domande += domanda ? 1 : 0;
        std::string base = domanda ? "rsMessageDlg" : "rsShowMessage";
        int lettere = 0;
        for (const char c : messaggio.Italiano) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 128 && std::isalnum(u) && lettere < 30) {
                base += c;
                ++lettere;
            }
        }
        const int volta = ++basi[base];
        EXPECT_EQ(messaggio.Chiave, volta == 1 ? base : base + std::to_string(volta));
    }
    EXPECT_EQ(domande, 12);
    EXPECT_EQ(tabella.back().Chiave, "rsMenuAiuto");
}

}  // namespace
