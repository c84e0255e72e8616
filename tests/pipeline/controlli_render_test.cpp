#include "pipeline/controlli_render.h"

#include <gtest/gtest.h>

#include "pipeline/griglia_canali.h"

namespace {

TEST(ControlliRender, Etichette) {
    EXPECT_EQ(TestoTonalita(0, false), "0 semitoni");
    EXPECT_EQ(TestoTonalita(2, false), "+2 semitoni");
    EXPECT_EQ(TestoTonalita(-1, false), "-1 semitono");
    EXPECT_EQ(TestoTonalita(1, true), "+1 semitone");
    EXPECT_EQ(TestoCanaleMuto(0, false), "Nessuno");
    EXPECT_EQ(TestoCanaleMuto(0, true), "None");
    EXPECT_EQ(TestoCanaleMuto(4, true), "4");
}

TEST(ControlliRender, KitBatteria) {
    for (int32_t voce : {0, 9, 12, -1}) EXPECT_EQ(KitDaVoce(voce), -1) << voce;
    EXPECT_EQ(KitDaVoce(1), 0);
    EXPECT_EQ(KitDaVoce(8), 48);
    EXPECT_EQ(VoceDaKit(25), 5);
    EXPECT_EQ(VoceDaKit(-1), 0);
    EXPECT_EQ(VoceDaKit(99), 0);
}

// Moving the first slider from 4 to 6 unmutes 4 unless the second slider holds it.
TEST(ControlliRender, MuteDaiSelettori) {
    TTestiGriglia g = GrigliaCanaliIniziale();
    int32_t pa = 0, pb = 0;
    SincronizzaMuteGriglia(g, 4, 0, pa, pb);
    EXPECT_EQ(g.Righe[5][4], "Si");
    SincronizzaMuteGriglia(g, 6, 4, pa, pb);
    EXPECT_EQ(g.Righe[5][4], "Si");
    EXPECT_EQ(g.Righe[7][4], "Si");
    SincronizzaMuteGriglia(g, 0, 0, pa, pb);
    EXPECT_EQ(g.Righe[5][4], "No");
    EXPECT_EQ(g.Righe[7][4], "No");
    EXPECT_EQ(pa, 0);
    EXPECT_EQ(pb, 0);
}

}  // namespace
