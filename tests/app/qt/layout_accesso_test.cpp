/*
 * Checks the launcher's layout arithmetic with plain numbers, opening no window: columns and card
 * sizes for a screen width and dpi, the place of single cards, and centred windows kept on the
 * screen.
 */
#include "app/qt/layout_accesso.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(LayoutAccesso, FiveColumnsOnAWideScreen) {
    const TLayoutAccesso l = CalcolaLayoutAccesso(1408, 96);
    EXPECT_EQ(l.W, 1360);
    EXPECT_EQ(l.Colonne, 5);
    // (1360 - 48 - 4 * 12) / 5 is 252.8, cut to 252; with the gap of 12 the cards step by 264.
    EXPECT_EQ(l.CW, 252);
    EXPECT_EQ(l.AltezzaClient, 118);
    const TRettangolo ultima = RettangoloScheda(l, 4);
    EXPECT_EQ(ultima.Left, 24 + 4 * 264);
    EXPECT_EQ(ultima.Top, 38);
}

TEST(LayoutAccesso, ThreeColumnsWithTheSecondRowCentred) {
    const TLayoutAccesso l = CalcolaLayoutAccesso(1100, 96);
    EXPECT_EQ(l.W, 1052);
    EXPECT_EQ(l.Colonne, 3);
    EXPECT_EQ(l.CW, (1052 - 48 - 24) / 3);
    EXPECT_EQ(l.AltezzaClient, 38 + 2 * 74 + 12 + 6);
    const TRettangolo terza = RettangoloScheda(l, 3);
    const TRettangolo quinta = RettangoloScheda(l, 4);
    // Indexes 3 and 4 form the second row: 2 * 326 + 12 = 664 wide, which leaves 194 on each side
    // of 1052.
    EXPECT_EQ(terza.Left, (l.W - (2 * l.CW + l.G)) / 2);
    EXPECT_EQ(quinta.Left, terza.Left + l.CW + l.G);
    EXPECT_EQ(terza.Top, 38 + 74 + 12);
    // The row is centred: equal room on both sides (to the pixel).
    EXPECT_LE(std::abs(terza.Left - (l.W - (quinta.Left + quinta.Width))), 1);
    // The screen just wide enough for five columns.
    EXPECT_EQ(CalcolaLayoutAccesso(1168, 96).Colonne, 5);
    EXPECT_EQ(CalcolaLayoutAccesso(1167, 96).Colonne, 3);
    EXPECT_EQ(CalcolaLayoutAccesso(2816, 192).W, 2720);
}

TEST(LayoutAccesso, WindowsStayOnTheScreen) {
    int32_t left = 0;
    int32_t top = 0;
    PosizioneCentro(1920, 1080, 1100, 720, 24, 32, left, top);
    EXPECT_EQ(left, 24 + 410);
    EXPECT_EQ(top, 32 + 180);
    PosizioneCentro(1000, 700, 1100, 720, -24, 32, left, top);  // larger than the screen
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 22);
    // Centred, left would be 5 + 24 = 29 and the window would end at 1019, so it moves back to
    // 1000 - 990 = 10.
    PosizioneCentro(1000, 700, 990, 600, 24, 44, left, top);
    EXPECT_EQ(left, 10);  // pushed back inside the right edge
    EXPECT_EQ(top, 94);
    PosizioneCentro(1001, 700, 1000, 700, -3, -3, left, top);  // (1 div 2) - 3 is negative
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
}

}  // namespace
