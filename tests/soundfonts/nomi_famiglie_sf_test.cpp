#include "soundfonts/nomi_famiglie_sf.h"

#include <gtest/gtest.h>

namespace {

TEST(NomiFamiglieSf, Normalisation) {
    const std::pair<const char*, const char*> casi[] = {
        {"PianoForte", " piano forte "}, {"B3Organ", " b3organ "},   {"Steinway_D_Grand", " steinway d grand "},
        {"", " "},                         {"--__..", " "},           {"Città Piano", " citt piano "},
        {"ABC", " abc "},                  {"sfzPAD 2", " sfz pad 2 "}, {"Strings/Legato", " strings legato "},
    };
    for (const auto& [testo, atteso] : casi) EXPECT_EQ(NormalizzaNomeSF(testo), atteso) << testo;
}

TEST(NomiFamiglieSf, KeywordsMatchAtTheStartOfAWord) {
    const std::string testo = NormalizzaNomeSF("StringPad Strings ep Jazz Guitar");
    EXPECT_TRUE(ContieneParolaChiave(testo, "string"));
    EXPECT_TRUE(ContieneParolaChiave(testo, "jazz guitar"));
    EXPECT_TRUE(ContieneParolaChiave(testo, "ep"));
    EXPECT_FALSE(ContieneParolaChiave(testo, "tring"));
    EXPECT_FALSE(ContieneParolaChiave(NormalizzaNomeSF("epiano"), "ep")) << "three letters or fewer: whole words";
    EXPECT_FALSE(ContieneParolaChiave(NormalizzaNomeSF("Pads"), "pad"));
    EXPECT_TRUE(NomeConKeyswitch(NormalizzaNomeSF("Violin KS")));
    EXPECT_TRUE(NomeConKeyswitch(NormalizzaNomeSF("Cello Mod-Wheel")));
    EXPECT_TRUE(NomeConKeyswitch(NormalizzaNomeSF("Keyswitches")));
    EXPECT_FALSE(NomeConKeyswitch(NormalizzaNomeSF("Kiss")));
}

TEST(NomiFamiglieSf, NameScores) {
    const struct {
        int32_t famiglia;
        const char* nome;
        const char* cartella;
        bool sfz;
        int32_t punti;
    } casi[] = {
        {0, "Steinway_D_Grand", "Pianos", false, 18},
        {6, "Strings Legato", "", true, 25},
        {4, "Bass Drum", "", false, -3},
        {16, "Bass Drum", "", false, -3},
        {2, "Demo Organ KS", "", false, 5},
        {2, "Accordion", "Harmonica", false, 0},
        {15, "Birds FX", "", false, 12},
        {0, "Piano FX", "", false, 8},
        {15, "SFX Birds", "", false, 15},
        {0, "SFX Piano", "", false, 9},
        {12, "Crystal Noise", "", false, 6},
        {5, "Violin", "Keyswitch/Set", true, 8},
        {0, "Piano Release Test rt", "", false, 6},
        {17, "Rhodes", "", false, 9},
        {22, "", "", false, 0},
        {-1, "Piano", "", false, 0},
        {23, "Piano", "", false, 0},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(PunteggioNomeFamiglia(c.famiglia, NormalizzaNomeSF(c.nome), NormalizzaNomeSF(c.cartella), c.sfz), c.punti)
            << c.famiglia << " " << c.nome << " in " << c.cartella;
    }
    for (int32_t f = 0; f < kFamiglieSF; ++f) EXPECT_EQ(PunteggioNomeFamiglia(f, " ", " ", true), 0) << f;
}

// Every entry of the table is a keyword and a whole-number weight.
TEST(NomiFamiglieSf, TableEntriesAreWellFormed) {
    for (int32_t f = 0; f < kFamiglieSF; ++f) {
        std::string_view elenco = ParoleFamiglieSF[static_cast<size_t>(f)];
        ASSERT_FALSE(elenco.empty()) << f;
        while (!elenco.empty()) {
            const size_t bar = elenco.find('|');
            const std::string voce(elenco.substr(0, bar));
            elenco = bar == std::string_view::npos ? std::string_view() : elenco.substr(bar + 1);
            const size_t duePunti = voce.find(':');
            ASSERT_NE(duePunti, std::string::npos) << f << " " << voce;
            EXPECT_EQ(NormalizzaNomeSF(voce.substr(0, duePunti)), " " + voce.substr(0, duePunti) + " ") << f << " " << voce;
            EXPECT_NE(std::stoi(voce.substr(duePunti + 1)), 0) << f << " " << voce;
        }
    }
}

}  // namespace
