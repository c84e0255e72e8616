/*
 * Checks which controllers are recorded as boundaries for each channel, and how those boundaries
 * then shorten the wanted end of a note.
 */
#include "analysis/confini_pedale.h"

#include <gtest/gtest.h>

TEST(ConfiniPedale, SoloPedaliETagliDelSuonoFannoConfine) {
    TConfiniPedale confini;
    // The controller number doubles as the tick, so the ticks that remain show which controllers
    // were accepted.
    for (int32_t controllo : {7, 11, 1, 65, 122, 64, 66, 120, 121, 123}) AggiungiConfinePedale(confini, 0, controllo, controllo);
    AggiungiConfinePedale(confini, 16, 64, 5);
    AggiungiConfinePedale(confini, -1, 64, 5);
    EXPECT_EQ(confini[0], (std::vector<int64_t>{64, 66, 120, 121, 123}));
    for (size_t c = 1; c < 16; ++c) EXPECT_TRUE(confini[c].empty());
}

TEST(ConfiniPedale, FineNotaLimitata) {
    TConfiniPedale confini;
    AggiungiConfinePedale(confini, 0, 64, 480);
    AggiungiConfinePedale(confini, 0, 64, 900);
    AggiungiConfinePedale(confini, 0, 123, 700);  // added out of order: the nearest still wins
    struct Caso {
        int32_t canale;
        int64_t inizio, voluta, attesa;
    };
    // A note ends one tick before the first boundary after its start: 400 to 600 stops at 479. A
    // boundary on the start itself does not count, and an end before the start becomes the start.
    const Caso casi[] = {
        {0, 400, 600, 479},  {0, 480, 600, 480},  {0, 500, 600, 600}, {0, 500, 450, 500},
        {0, 500, 1000, 699}, {0, 800, 1000, 899}, {1, 400, 600, 600}, {16, 400, 600, 600},
        {-1, 500, 450, 500},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(FineNotaConPedale(confini, c.canale, c.inizio, c.voluta), c.attesa)
            << c.canale << " " << c.inizio << " " << c.voluta;
}
