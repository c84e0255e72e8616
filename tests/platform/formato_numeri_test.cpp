/*
 * Checks the conversion of reals to text, by pattern or in the shortest form that reads back the
 * same, and the reading of such text. One table is run both in the current locale and in one with
 * a decimal comma, so that any dependence on the locale shows up as a different text.
 */
#include "platform/formato_numeri.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/locale_virgola.h"

namespace {

using platform::FormatFloat;
using platform::LeggiReale;
using platform::TestoReale;

// A '0' is a digit that is written in any case, a '#' one written only when it is needed: "0.0###"
// gives 1.2346 for 1.23456 but 1.0 for 1.0. A value that rounds to zero loses its sign, and the
// sign does not count towards the width, so "00.0" turns -5.25 into -05.2.
struct CasoFormato {
    const char* modello;
    double valore;
    const char* atteso;
};

// Ties are decided on the exact binary value, to even: 0.125 and 0.375 are exact halves,
// 0.35 and 2.675 lie just below theirs, 0.00005 just above.
const CasoFormato kCasi[] = {
    {"0.0###", 1.0, "1.0"},
    {"0.0###", 0.8, "0.8"},
    {"0.0###", 1.23456, "1.2346"},
    {"0.0###", 0.00005, "0.0001"},
    {"0.0###", 0.00004, "0.0"},
    {"0.0###", 0.03125, "0.0312"},
    {"0.0###", -0.75, "-0.75"},
    {"0.0###", -0.00004, "0.0"},
    {"0.0", 0.25, "0.2"},
    {"0.0", 0.35, "0.3"},
    {"0.0", -3.96, "-4.0"},
    {"0.0", -0.04, "0.0"},
    {"0.00", 0.125, "0.12"},
    {"0.00", 0.375, "0.38"},
    {"0.00", 2.675, "2.67"},
    {"0.00", -12.0, "-12.00"},
    {"0.000", 1.0005, "1.000"},
    {"0.000", 1234567.891, "1234567.891"},
    {"0.000000000", 0.1, "0.100000000"},
    {"0", 0.5, "0"},
    {"0", 1.5, "2"},
    {"0", 2.5, "2"},
    {"0", -0.5, "0"},
    {"0", -2.5, "-2"},
    {"0", 1e22, "10000000000000000000000"},
    {"0.#", 44.1, "44.1"},
    {"0.#", 48.0, "48"},
    {"00", 5.0, "05"},
    {"00.0", -5.25, "-05.2"},
    {"0.0", std::numeric_limits<double>::quiet_NaN(), "nan"},
    {"0.0", -std::numeric_limits<double>::infinity(), "-inf"},
};

void ControllaTabella() {
    for (const CasoFormato& c : kCasi) {
        EXPECT_EQ(FormatFloat(c.modello, c.valore), c.atteso) << c.modello << " " << c.valore;
    }
    EXPECT_EQ(TestoReale(1.5), "1.5");
    EXPECT_EQ(TestoReale(5.0), "5");
    EXPECT_EQ(TestoReale(0.1), "0.1");
    EXPECT_EQ(TestoReale(-1234.0625), "-1234.0625");
    double letto = 0.0;
    // A failed ASSERT leaves only this function; the test that called it goes on, so
    // IgnoresTheLocale still restores the locale.
    ASSERT_TRUE(LeggiReale("-1234.0625", letto));
    EXPECT_EQ(letto, -1234.0625);
}

TEST(FormatoNumeri, FormatsPatternsWithExactRoundingTiesToEven) { ControllaTabella(); }

TEST(FormatoNumeri, IgnoresTheLocale) {
    const bool virgola = test_locale::ImpostaLocaleConVirgola();
    ControllaTabella();
    double letto = 0.0;
    EXPECT_FALSE(LeggiReale("1,5", letto));
    test_locale::RipristinaLocale();
    if (!virgola) GTEST_SKIP() << "no locale with a decimal comma here; checked in the C locale only";
}

TEST(FormatoNumeri, RejectsPatternsItDoesNotKnow) {
    // Refused patterns include a missing leading '0', a '0' after a '#', and text after the
    // digits, such as a unit.
    for (const char* modello : {"", ".0", "#.##", "0.#0", "0,0", "0.0E+00", "0.0 dB"}) {
        EXPECT_THROW(FormatFloat(modello, 1.0), std::invalid_argument) << '"' << modello << '"';
    }
}

TEST(FormatoNumeri, ShortestTextReadsBackExactly) {
    // The comparison is exact: a text one digit too short for 1/3 would read back as a
    // neighbouring double.
    for (double v : {0.1, 1.0 / 3.0, -2.5e-300, 1.7976931348623157e308, 123456789.125}) {
        double letto = 0.0;
        ASSERT_TRUE(LeggiReale(TestoReale(v), letto)) << TestoReale(v);
        EXPECT_EQ(letto, v);
    }
}

TEST(FormatoNumeri, ReadsOnlyWholeNumbersWithADot) {
    struct Caso {
        const char* testo;
        bool valido;
        double valore;
    };
    const Caso casi[] = {{"1.5", true, 1.5},   {"+0.10", true, 0.1}, {"-3", true, -3.0},   {"2e-3", true, 0.002},
                         {".5", true, 0.5},    {"1,5", false, 0},    {" 1.5", false, 0},   {"1.5 ", false, 0},
                         {"1.5dB", false, 0},  {"", false, 0},       {"+", false, 0},      {"+-1", false, 0},
                         {"0x1p3", false, 0},  {"1e999", false, 0}};
    for (const Caso& c : casi) {
        // The 99 shows that a refused text leaves the output untouched. 1e999 has a valid form but
        // exceeds the range of a double.
        double letto = 99.0;
        EXPECT_EQ(LeggiReale(c.testo, letto), c.valido) << '"' << c.testo << '"';
        EXPECT_EQ(letto, c.valido ? c.valore : 99.0) << '"' << c.testo << '"';
    }
    // Infinity is accepted when spelled out, although a number too large is not turned into it.
    double infinito = 0.0;
    ASSERT_TRUE(LeggiReale("-inf", infinito));
    EXPECT_TRUE(std::isinf(infinito) && infinito < 0);
}

}  // namespace
