/*
 * Checks the General MIDI lookups at the edges of their ranges: instrument names, instrument
 * families and the gain derived from polyphony, including programs outside 0 to 127.
 */
#include "analysis/gm_strumenti.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(GmStrumenti, NomiDelleVociAiBordiEFuoriTabella) {
    const std::pair<int32_t, const char*> casi[] = {
        {0, "Piano acustico a coda"}, {20, "Organo a bocchette (reed)"}, {52, "Coro \"Aah\""},
        {53, "Coro \"Ooh\""}, {87, "Lead 8 (bass+lead)"}, {127, "Sparo"}, {-1, ""}, {128, ""}};
    for (const auto& [programma, nome] : casi) EXPECT_EQ(NomeStrumentoGM(programma), nome) << programma;
    for (std::string_view nome : GMInstrumentNames) EXPECT_FALSE(nome.empty());
}

TEST(GmStrumenti, FamiglieUnisconoAnceECanneEScalanoDopo) {
    // Programs 64 to 79 share family 8, so later ones are one below program / 8: 80 gives 9, 127
    // gives 14.
    const std::pair<int32_t, int32_t> casi[] = {{-1, -1}, {0, 0},   {7, 0},   {8, 1},    {63, 7},
                                                 {64, 8},  {79, 8},  {80, 9},  {95, 10},  {96, 11},
                                                 {119, 13}, {120, 14}, {127, 14}, {128, -1}};
    for (const auto& [programma, famiglia] : casi) EXPECT_EQ(FamigliaStrumentoGM(programma), famiglia) << programma;
}

TEST(GmStrumenti, GuadagnoDaPolifonia) {
    // Beyond 1.3 the gain loses 0.05 per extra voice, down to 0.9: 2.3 gives 0.95. NaN gives 1.
    const std::pair<double, double> casi[] = {{0.0, 1.0},  {1.0, 1.0}, {1.3, 1.0}, {1.5, 0.99},
                                              {2.3, 0.95}, {3.3, 0.9}, {10.0, 0.9}, {NAN, 1.0}};
    for (const auto& [polifonia, atteso] : casi) EXPECT_NEAR(GainDaPolifonia(polifonia), atteso, 1e-12) << polifonia;
}
