#include "platform/unita.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

// Levels the mixer and the balance rules reason in: 6 dB is twice the amplitude, 10 dB ten
// times the power, and the two scales agree on a ratio (power = amplitude squared).
TEST(Unita, DecibelDiAmpiezzaEPotenza) {
    struct Caso {
        double db;
        double ampiezza;
        double potenza;
    };
    const Caso casi[] = {
        {0.0, 1.0, 1.0}, {20.0, 10.0, 100.0}, {-20.0, 0.1, 0.01}, {-40.0, 0.01, 1e-4}, {6.020599913279624, 2.0, 4.0},
    };
    for (const Caso& c : casi) {
        EXPECT_NEAR(GuadagnoDaDb(c.db), c.ampiezza, 1e-12 * c.ampiezza) << c.db;
        EXPECT_NEAR(PotenzaDaDb(c.db), c.potenza, 1e-12 * c.potenza) << c.db;
        EXPECT_NEAR(DbDaGuadagno(c.ampiezza), c.db, 1e-12) << c.db;
        EXPECT_NEAR(DbDaPotenza(c.potenza), c.db, 1e-12) << c.db;
        EXPECT_NEAR(DbDaPotenza(c.ampiezza * c.ampiezza), DbDaGuadagno(c.ampiezza), 1e-12) << c.db;
    }
    EXPECT_NEAR(DbDaGuadagno(1.1), 0.8278537031645015, 1e-15);  // the 110 % peak ceiling
}

// Velocities and CC7 values: half the value is 12 dB down, and 100 against 127 the familiar
// -4.15 dB of a General MIDI velocity.
TEST(Unita, LeggeDelVolumeMidi) {
    const std::pair<double, double> casi[] = {{0.0, 1.0}, {40.0, 10.0}, {-12.041199826559248, 0.5}, {-80.0, 0.01}};
    for (const auto& [db, rapporto] : casi) {
        EXPECT_NEAR(RapportoMidiDaDb(db), rapporto, 1e-12 * rapporto) << db;
        EXPECT_NEAR(DbDaRapportoMidi(rapporto), db, 1e-12) << db;
    }
    EXPECT_NEAR(DbDaRapportoMidi(100.0 / 127.0), -4.152148838238273, 1e-12);
    EXPECT_NEAR(DbDaRapportoMidi(0.5), 2.0 * DbDaGuadagno(0.5), 1e-12);
}

// No floor of its own: silence and impossible ratios come back as -inf and NaN, so a caller
// that forgets its floor shows it at once.
TEST(Unita, SilenzioSenzaPavimento) {
    EXPECT_EQ(DbDaGuadagno(0.0), -INFINITY);
    EXPECT_EQ(DbDaPotenza(0.0), -INFINITY);
    EXPECT_TRUE(std::isnan(DbDaGuadagno(-1.0)));
    EXPECT_TRUE(std::isnan(DbDaPotenza(-1.0)));
    EXPECT_EQ(GuadagnoDaDb(-INFINITY), 0.0);
}

TEST(Unita, CentesimiComeRapportoDiFrequenza) {
    const std::pair<double, double> casi[] = {
        {0.0, 1.0}, {1200.0, 2.0}, {-1200.0, 0.5}, {2400.0, 4.0}, {700.0, 1.4983070768766815}, {-100.0, 0.9438743126816935},
    };
    for (const auto& [centesimi, rapporto] : casi) EXPECT_NEAR(RapportoDaCentesimi(centesimi), rapporto, 1e-15) << centesimi;
}
