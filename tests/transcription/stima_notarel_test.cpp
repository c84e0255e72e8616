#include "transcription/stima_notarel.h"

#include <gtest/gtest.h>

// The estimate follows the speed a finished run measured: the same recording again is
// estimated at the time it took, and a short one is not taken for the speed.
TEST(StimaNotarel, EstimateFollowsTheMeasuredSpeed) {
    struct Caso {
        const char* nome;
        double durata, secondi;  // the measured run
        double velocita;         // what it gives; 0: not taken
    };
    const Caso casi[] = {
        {"piano piece", 100, 22, 0.2},
        {"slow machine", 60, 92, 1.5},
        {"too short to tell", 10, 4, 0},
        {"quicker than the start", 30, 1.5, 0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const double v = VelocitaMisurataNotarel(c.durata, c.secondi);
        EXPECT_NEAR(v, c.velocita, 1e-12);
        if (v > 0) {
            EXPECT_NEAR(StimaTempoNotarel(c.durata, v), c.secondi, 1e-9);
        }
    }
    // Before any measurement, and for a recording of a few seconds.
    EXPECT_DOUBLE_EQ(StimaTempoNotarel(100, 0), kAvvioNotarelS + 100 * kVelocitaNotarelIniziale);
    EXPECT_DOUBLE_EQ(StimaTempoNotarel(3, 0.2), kAvvioNotarelS + 0.6);
}

TEST(StimaNotarel, TimeLeftFromTheEnginesProgress) {
    struct Caso {
        double trascorsi;
        int32_t percento;
        double restante;
    };
    const Caso casi[] = {{10, 50, 10}, {30, 75, 10}, {12, 100, 0}, {8, 5, 152}};
    for (const Caso& c : casi) EXPECT_DOUBLE_EQ(RestanteDaProgresso(c.trascorsi, c.percento), c.restante);
    for (int32_t presto : {-1, 0, 4}) EXPECT_LT(RestanteDaProgresso(3, presto), 0) << presto;
}
