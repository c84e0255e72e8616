// Gain curves as text, as asendcmd command scripts, and their median.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "balance/curve_ruoli.h"
#include "support/file_temp.h"

namespace {

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

// The result is the element at index n/2 of the sorted values, with no averaging of the two middle
// ones: {1, 3, 2, 4} sorts to 1, 2, 3, 4 and index 2 holds 3, not 2.5. An empty envelope gives 0.
TEST(CurveRuoli, MedianIsTheUpperMiddleValue) {
    EXPECT_EQ(MedianaInviluppo({1, 3, 2, 4}), 3);
    EXPECT_EQ(MedianaInviluppo({5}), 5);
    EXPECT_EQ(MedianaInviluppo({}), 0);
    EXPECT_EQ(MedianaInviluppo({-6, -1, -20}), -6);
}

TEST(CurveRuoli, CommandScriptLinesExactly) {
    CartellaTest cartella;
    const std::string script = cartella.file("zor_ruoli_1.txt");
    // One value per window of 0.1 s, in dB, written as the linear factor 10^(dB/20): -6 becomes
    // 0.501187 and 12 becomes 3.981072.
    ASSERT_TRUE(ScriviComandiRuoli(script, {0.0, -6.0, 12.0, -60.0}));
    EXPECT_EQ(Leggi(script),
              "0.000 volume@ruoli volume 1.000000;\n"
              "0.100 volume@ruoli volume 0.501187;\n"
              "0.200 volume@ruoli volume 3.981072;\n"
              "0.300 volume@ruoli volume 0.001000;\n");

    // A window that keeps the gain before it needs no command.
    ASSERT_TRUE(ScriviComandiRuoli(script, {0.0, -6.0, -6.0, -6.0, 0.0, 0.0}));
    // Windows 2 and 3 repeat the -6 dB of window 1, and window 5 repeats window 4, so lines remain
    // for windows 0, 1 and 4. Whoever reads the script must hold the last gain until the next
    // line.
    EXPECT_EQ(Leggi(script),
              "0.000 volume@ruoli volume 1.000000;\n"
              "0.100 volume@ruoli volume 0.501187;\n"
              "0.400 volume@ruoli volume 1.000000;\n");

    ASSERT_TRUE(ScriviComandiRuoli(script, {-3.0}));  // replaces the longer file
    EXPECT_EQ(Leggi(script), "0.000 volume@ruoli volume 0.707946;\n");

    // An empty curve is reported by false and creates no file, while a path that cannot be written
    // throws, so the caller can tell the two apart.
    EXPECT_FALSE(ScriviComandiRuoli(cartella.file("vuoto.txt"), {}));
    EXPECT_FALSE(std::filesystem::exists(cartella.file("vuoto.txt")));
    EXPECT_THROW(ScriviComandiRuoli(cartella.file("manca/x.txt"), {0.0}), std::system_error);
}

TEST(CurveRuoli, LongScriptKeepsTimesExact) {
    CartellaTest cartella;
    const std::string script = cartella.file("lungo.txt");
    TProfiloLoudness curva(36001, 0.0);
    // Alternating gains give each window a line of its own. With a flat curve the last window,
    // index 36000 at 3600.000 s, would be left out as a repeat and the search below would fail.
    for (size_t i = 1; i < curva.size(); i += 2) curva[i] = -1.0;
    ASSERT_TRUE(ScriviComandiRuoli(script, curva));
    const std::string testo = Leggi(script);
    EXPECT_NE(testo.find("\n3600.000 volume@ruoli volume 1.000000;\n"), std::string::npos);
    EXPECT_NE(testo.find("\n1234.500 volume@ruoli"), std::string::npos);
}

TEST(CurveRuoli, FilterNamesTheScriptByItsBareName) {
    // Without its folder the script is found only if ffmpeg runs in the folder that holds it. The
    // instance name volume@ruoli must match the target written on each script line.
    EXPECT_EQ(FiltroComandiRuoli("/tmp/x/zor_ruoli_12_3_4.txt"), "asendcmd=filename=zor_ruoli_12_3_4.txt,volume@ruoli=1");
}

TEST(CurveRuoli, TextRoundTripsRoundedToTwoDecimals) {
    EXPECT_EQ(CodificaInviluppoRuoli({0, -3.456, 1.5}), "0.00;-3.46;1.50");
    EXPECT_EQ(CodificaInviluppoRuoli({-0.001, 15.0, -60.0}), "0.00;15.00;-60.00");
    EXPECT_EQ(CodificaInviluppoRuoli({}), "");

    // 14.999 rounds up to 15.00, the highest gain the decoder accepts, so rounding on the way out
    // does not make the text unreadable.
    const TProfiloLoudness curva = {0.0, -3.456, 1.5, -36.0, 12.0, 14.999, -47.25, -59.994};
    TProfiloLoudness letta;
    ASSERT_TRUE(DecodificaInviluppoRuoli(CodificaInviluppoRuoli(curva), letta));
    EXPECT_EQ(letta, (TProfiloLoudness{0.0, -3.46, 1.5, -36.0, 12.0, 15.0, -47.25, -59.99}));
    // A stored text reads back to the same text.
    EXPECT_EQ(CodificaInviluppoRuoli(letta), CodificaInviluppoRuoli(curva));
}

TEST(CurveRuoli, DecodingAcceptsEveryRuleValueAndRefusesTheRest) {
    struct Caso {
        std::string testo;
        bool valido;
        size_t finestre;
    };
    const std::vector<Caso> casi = {
        {"", true, 0},
        {"0.00;-36.00;12.00", true, 3},
        {"15.00;-60.00;-48.5", true, 3},  // a solo at +15 dB, a string cut below -36 dB
        {"0.00;15.01", false, 0},
        {"0.00;-60.01", false, 0},
        {"0.00;;1.00", false, 0},
        {"0.00;", false, 0},
        {";0.00", false, 0},
        {"0,50", false, 0},
        {"1.00 2.00", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"abc", false, 0},
        {"-1e1", true, 1},
    };
    for (const Caso& c : casi) {
        // The curve starts with one value so that a refused text is seen to empty it, not just to
        // leave it alone.
        TProfiloLoudness curva = {7.0};
        EXPECT_EQ(DecodificaInviluppoRuoli(c.testo, curva), c.valido) << c.testo;
        EXPECT_EQ(curva.size(), c.finestre) << c.testo;
    }
}

TEST(CurveRuoli, TwelveHoursOfWindowsAtMost) {
    std::string testo = "1.00";
    // Windows of 0.1 s make 12 x 3600 x 10 = 432000 values; one more is refused and leaves the
    // curve empty.
    for (size_t i = 1; i < kMaxFinestreCurva; ++i) testo += ";1.00";
    TProfiloLoudness curva;
    ASSERT_TRUE(DecodificaInviluppoRuoli(testo, curva));
    EXPECT_EQ(curva.size(), 432000u);
    EXPECT_FALSE(DecodificaInviluppoRuoli(testo + ";1.00", curva));
    EXPECT_TRUE(curva.empty());
}

}  // namespace
