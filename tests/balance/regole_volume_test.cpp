// Volume-rule letters and manual volume references.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "balance/regole_volume.h"

namespace {

// The rule letters and manual references live in the global StatoRegoleVolume, which every test
// here reads or changes. Resetting it after each test keeps the results independent of the order
// in which they run.
class RegoleVolume : public ::testing::Test {
protected:
    void TearDown() override { ReimpostaStatoRegoleVolume(); }
};

TEST_F(RegoleVolume, LettersAsStoredAndAsAnswered) {
    struct Caso {
        std::string testo;
        // Trimmed at both ends and upper-cased, with inner separators kept: "B, R;w" is stored as
        // "B, R;W". A lone "-" is stored as empty, while "--" stays as text that matches no
        // letter.
        std::string memorizzato;
        std::string accese;  // letters of "BDSHFAPMTEGICRWYQ" that answer true
    };
    const std::vector<Caso> casi = {
        {"*", "*", "BDSHFAPMTEGICRWY"},
        {"  *\t", "*", "BDSHFAPMTEGICRWY"},
        {"-", "", ""},
        {" - ", "", ""},
        {"", "", ""},
        {"B", "B", "B"},
        {" bdq ", "BDQ", "DBQ"},
        {"q", "Q", "Q"},
        {"*Q", "*Q", "Q"},  // the star means "all" only alone
        {"B, R;w", "B, R;W", "BRW"},
        {"XZ9", "XZ9", ""},
        {"--", "--", ""},
        {"\x01G\n", "G", "G"},
    };
    const std::string tutte = "BDSHFAPMTEGICRWYQ";
    for (const Caso& c : casi) {
        ImpostaRegoleVolume(c.testo);
        EXPECT_EQ(StatoRegoleVolume.RegoleVolumeAttive, c.memorizzato) << "[" << c.testo << "]";
        // Each letter is checked both ways, so a rule wrongly left on fails just like one wrongly
        // off.
        for (char lettera : tutte) {
            EXPECT_EQ(RegolaVolumeAttiva(lettera), c.accese.find(lettera) != std::string::npos)
                << "[" << c.testo << "] " << lettera;
        }
    }
}

TEST_F(RegoleVolume, StartsWithEveryRuleButQAndLevellingOff) {
    EXPECT_EQ(StatoRegoleVolume.RegoleVolumeAttive, "*");
    EXPECT_FALSE(StatoRegoleVolume.LivellaStrumentiAttivo);
    EXPECT_TRUE(RegolaVolumeAttiva('R'));
    EXPECT_FALSE(RegolaVolumeAttiva('Q'));
}

TEST_F(RegoleVolume, ReferencesOutsideTheirLimitsChangeNothing) {
    // A valid reference is set first, so a rejected call that overwrote or cleared channel 2 would
    // show.
    ImpostaRiferimentoVolume(2, 30.0, -6.0);
    const double nan = std::nan("");
    struct Caso {
        int canale;
        double secondi, guadagno;
    };
    // Each case breaks one limit only: channel 0..15, seconds 0..43200, gain -36..12 dB. NaN needs
    // its own cases because it compares false with both bounds.
    for (const Caso& c : std::vector<Caso>{{16, 1, 0}, {-1, 1, 0}, {2, -1, 0}, {2, 43200.5, 0}, {2, 1, -36.5},
                                           {2, 1, 12.5}, {2, nan, 0}, {2, 1, nan}, {2, INFINITY, 0}, {2, 1, -INFINITY}}) {
        ImpostaRiferimentoVolume(c.canale, c.secondi, c.guadagno);
        const TRiferimentoVolume& r = StatoRegoleVolume.RiferimentiVolumeCanale[2];
        EXPECT_TRUE(r.Attivo);
        EXPECT_EQ(r.Secondi, 30.0) << c.canale << " " << c.secondi << " " << c.guadagno;
        EXPECT_EQ(r.Guadagno, -6.0);
    }
    for (size_t c = 0; c < 16; ++c) EXPECT_EQ(StatoRegoleVolume.RiferimentiVolumeCanale[c].Attivo, c == 2);
}

TEST_F(RegoleVolume, ReferenceBoundsAreInclusiveAndResetClearsAll) {
    ImpostaRiferimentoVolume(0, 0.0, -36.0);
    ImpostaRiferimentoVolume(15, 43200.0, 12.0);
    // Bound by reference, so the loop after the reset reads the live entries and not an earlier
    // copy.
    const auto& r = StatoRegoleVolume.RiferimentiVolumeCanale;
    EXPECT_TRUE(r[0].Attivo);
    EXPECT_EQ(r[0].Guadagno, -36.0);
    EXPECT_TRUE(r[15].Attivo);
    EXPECT_EQ(r[15].Secondi, 43200.0);
    EXPECT_EQ(r[15].Guadagno, 12.0);

    AzzeraRiferimentiVolume();
    for (const TRiferimentoVolume& v : r) {
        EXPECT_FALSE(v.Attivo);
        EXPECT_EQ(v.Secondi, 0.0);
        EXPECT_EQ(v.Guadagno, 0.0);
    }
}

}  // namespace
