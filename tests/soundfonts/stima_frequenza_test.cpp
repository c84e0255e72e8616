// The tuning checks' pitch estimator against known signals and against the direct sum, and
// the reductions of window deviations to a centre and a correction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "soundfonts/stima_frequenza.h"
#include "support/stima_diretta.h"

namespace {

constexpr double kPi = std::numbers::pi;

double Hz(int32_t nota, double cent) { return 440.0 * std::pow(2.0, (nota - 69) / 12.0 + cent / 1200.0); }

double Cent(double misurata, double attesa) { return 1200.0 * std::log2(misurata / attesa); }

TCampioniTune Seno(double hz, int32_t campioni = 6000) {
    TCampioniTune x(static_cast<size_t>(campioni));
    for (int32_t i = 0; i < campioni; ++i) x[static_cast<size_t>(i)] = 0.5 * std::sin(2 * kPi * hz * i / kFrequenzaTune);
    return x;
}

// Every harmonic below 7 kHz at 1/k, about what the 16 kHz decode of a probe keeps. (With
// harmonics up to 7.5 kHz the top notes read up to 3.8 cents sharp: at a period of 8 samples
// the fourth harmonic bends the dip the lag is refined on.)
TCampioniTune DenteDiSega(double hz, int32_t campioni = 6000) {
    TCampioniTune x(static_cast<size_t>(campioni), 0.0);
    for (int32_t k = 1; k * hz < 7000.0; ++k)
        for (int32_t i = 0; i < campioni; ++i)
            x[static_cast<size_t>(i)] += 0.3 / k * std::sin(2 * kPi * k * hz * i / kFrequenzaTune);
    return x;
}

TCampioniTune Rumore(int32_t campioni = 6000) {
    TCampioniTune x(static_cast<size_t>(campioni));
    uint32_t stato = 12345;
    for (double& v : x) {
        stato = stato * 1664525u + 1013904223u;
        v = (static_cast<double>(stato >> 8) / 16777216.0 - 0.5) * 0.8;
    }
    return x;
}

struct TCasoAltezza {
    int32_t Nota;
    double Cent;
};

const TCasoAltezza kAltezze[] = {{28, 0.0},  {28, 17.0}, {36, -23.0}, {45, 9.5},  {57, -31.0}, {60, 0.0},
                                 {69, 12.0}, {72, -7.0}, {81, 28.0},  {88, -15.0}, {93, 3.0},  {95, 0.0}};

TEST(StimaFrequenza, SinesWithinOneCentAndSawtoothsWithinThree) {
    for (const TCasoAltezza& c : kAltezze) {
        SCOPED_TRACE("nota " + std::to_string(c.Nota) + " cent " + std::to_string(c.Cent));
        const double atteso = Hz(c.Nota, c.Cent);
        double f0 = 0;
        ASSERT_TRUE(StimaFrequenza(Seno(atteso), kFrequenzaTune, 1000, f0));
        EXPECT_LT(std::fabs(Cent(f0, atteso)), 1.0);
        ASSERT_TRUE(StimaFrequenza(DenteDiSega(atteso), kFrequenzaTune, 1000, f0));
        EXPECT_LT(std::fabs(Cent(f0, atteso)), 3.0);
    }
}

TEST(StimaFrequenza, RefusesWhatHasNoMeasurablePitch) {
    double f0 = 0;
    const TCampioniTune silenzio(6000, 0.0);
    EXPECT_FALSE(StimaFrequenza(silenzio, kFrequenzaTune, 0, f0));
    EXPECT_FALSE(StimaFrequenza(Rumore(), kFrequenzaTune, 0, f0));
    EXPECT_FALSE(StimaFrequenza(Seno(30.0), kFrequenzaTune, 0, f0));  // under 40 Hz
    const TCampioniTune la = Seno(440.0, 2848);
    EXPECT_TRUE(StimaFrequenza(la, kFrequenzaTune, 0, f0));
    EXPECT_FALSE(StimaFrequenza(la, kFrequenzaTune, 1, f0));   // the window needs 800 more samples
    EXPECT_FALSE(StimaFrequenza(la, kFrequenzaTune, -1, f0));
    EXPECT_FALSE(StimaFrequenza(la, 44100, 0, f0));
}

// The FFT form finds the lag and multiple of the direct sum: the same F0 to 1e-9.
TEST(StimaFrequenza, FastAgreesWithTheDirectSum) {
    std::vector<TCampioniTune> segnali = {Rumore(), Seno(30.0)};
    for (const TCasoAltezza& c : kAltezze) {
        segnali.push_back(Seno(Hz(c.Nota, c.Cent)));
        segnali.push_back(DenteDiSega(Hz(c.Nota, c.Cent)));
    }
    for (size_t k = 0; k < segnali.size(); ++k) {
        SCOPED_TRACE("segnale " + std::to_string(k));
        for (const int32_t inizio : {0, 700, 3152}) {
            double veloce = 0, diretta = 0;
            const bool okVeloce = StimaFrequenza(segnali[k], kFrequenzaTune, inizio, veloce);
            const bool okDiretta = StimaFrequenzaDiretta(segnali[k], kFrequenzaTune, inizio, diretta);
            EXPECT_EQ(okVeloce, okDiretta);
            if (diretta != 0) {
                EXPECT_NEAR(veloce / diretta, 1.0, 1e-9);
            }
        }
    }
}

struct TCasoCentro {
    const char* Nome;
    TScartiTune Scarti;
    bool Stabile;
    double Centro;
};

TEST(CentroStabile, Cases) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TCasoCentro casi[] = {
        {"13 values around +10", {9, 10, 11, 10, 10, 9, 11, 10, 10, 10, 9, 11, 10}, true, 10.0},
        {"trimmed mean drops the extremes", {0, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, true, 1.0},
        {"8 values are too few", {1, 1, 1, 1, 1, 1, 1, 1}, false, 0.0},
        {"a NaN", {1, 1, 1, 1, nan, 1, 1, 1, 1, 1, 1, 1, 1}, false, 0.0},
        {"one window over 100 cents", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 101}, false, 0.0},
        {"first six and last seven drift apart by over 3",
         {0, 0, 0, 0, 0, 0, 3.6, 3.6, 3.6, 3.6, 3.6, 3.6, 3.6}, false, 0.0},
        {"spread over 40", {-20, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 21}, false, 0.0},
        {"median off the mean by over 3 keeps the median",
         {5, 5, 15, 5, 5, 15, 5, 15, 5, 5, 15, 5, 15}, false, 5.0},
    };
    for (const TCasoCentro& c : casi) {
        SCOPED_TRACE(c.Nome);
        double centro = -1;
        EXPECT_EQ(CentroStabile(c.Scarti, centro), c.Stabile);
        EXPECT_NEAR(centro, c.Centro, 1e-12);
    }
}

struct TCasoCorrezione {
    const char* Nome;
    TScartiTune Scarti;
    int32_t Minimo;
    bool Esiste;
    int32_t Correzione;
};

TEST(CorrezioneStabileMin, Cases) {
    const TCasoCorrezione casi[] = {
        {"all near -4 is left alone", {-4, -4.5, -3.5, -4, -4.2, -3.9}, 6, false, 0},
        {"all near +20 within 3", {19, 20, 21, 20, 20.5, 19.5}, 6, true, -20},
        {"median exactly 12.5 rounds to even", {12, 12, 13, 13}, 4, true, -12},
        {"median -8.75 from +8..+10 mirrored", {-8, -8.5, -9, -10, -8.5, -9}, 6, true, 9},
        {"fewer values than the minimum", {20, 20, 20}, 4, false, 0},
        {"spread over 3", {18, 20, 21.5, 19}, 4, false, 0},
        {"over 35 is not trusted", {36, 36, 36, 36}, 4, false, 0},
        {"exactly 35 is trusted", {35, 35, 35, 35}, 4, true, -35},
        {"a NaN", {20, std::numeric_limits<double>::quiet_NaN()}, 2, false, 0},
    };
    for (const TCasoCorrezione& c : casi) {
        SCOPED_TRACE(c.Nome);
        int32_t correzione = 99;
        EXPECT_EQ(CorrezioneStabileMin(c.Scarti, correzione, c.Minimo), c.Esiste);
        EXPECT_EQ(correzione, c.Correzione);
    }
}

}  // namespace
