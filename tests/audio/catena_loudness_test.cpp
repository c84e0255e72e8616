/*
 * Checks the arithmetic that turns loudness measurements into filter chain text: gain toward a
 * target, peak limiting, a style profile, compression and the closing fade. The functions take
 * numbers, settings or meter text and return numbers or strings, so no audio is processed.
 * ObiettiviProfilo sets targets and first gains from measured bands, and CorreggiProfilo then
 * adjusts them from a second measurement. Chains are compared as whole strings, so rounding and
 * option order are part of the result.
 */
#include "audio/catena_loudness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 0.891 is -1 dB as an amplitude, 10^(-1/20).
const std::string kPicco = ",alimiter=limit=0.891:level=disabled:attack=1:release=60:asc=0";

// The gain is -16 minus the loudness, held to at most 2 minus the peak and to 20 dB. The limiter
// is added when the peak after the gain lies above -1 dB. For -30 and 3 the wish is 14, the
// ceiling 2 - 3 = -1 wins and the peak lands at 2, so the limiter follows.
TEST(CatenaGuadagno, TowardMinusSixteenUnderThePeakCeiling) {
    struct Caso {
        const char* i;
        const char* p;
        std::string attesa;
    };
    const Caso casi[] = {
        {"-20.0", "-3.0", "volume=4.00dB" + kPicco},   // -3 + 4 = 1 > -1
        {"-16.0", "-6.0", "volume=0.00dB"},
        {"-40.0", "-10.0", "volume=12.00dB" + kPicco},  // the ceiling 2 - (-10), below the clamp
        {"-50.0", "-40.0", "volume=20.00dB"},           // clamped; the peak stays at -20
        {"-5.0", "1.0", "volume=-11.00dB"},
        {"-30.0", "3.0", "volume=-1.00dB" + kPicco},    // ceiling below zero gain
        {"-70.1", "-80.0", "volume=20.00dB"},
        {"rotto", "", "volume=0.00dB"},                 // defaults -16 LUFS and -99 dB
    };
    for (const Caso& c : casi) EXPECT_EQ(CatenaGuadagno(c.i, c.p), c.attesa) << c.i << " " << c.p;
    EXPECT_DOUBLE_EQ(GuadagnoVersoObiettivo("-20.0", "-3.0"), 4.0);
}

// Loudness counts as silence from -69.5 down, and a nan peak does so even at -20. Silence is still
// a valid reading with Ok true; text without a summary is neither Ok nor silent.
TEST(LeggiMisuraMix, SilenceIsInfinityNanOrTheMeterFloor) {
    struct Caso {
        const char* i;
        const char* p;
        bool silenzio;
    };
    for (const Caso c : {Caso{"-70.0", "-inf", true}, Caso{"-69.5", "-40.0", true}, Caso{"-69.4", "-40.0", false},
                         Caso{"-inf", "-3.0", true}, Caso{"-20.0", "nan", true}, Caso{"-20.0", "-3.0", false}}) {
        const TMisuraMix m =
            LeggiMisuraMix(std::string("Summary:\n  I: ") + c.i + " LUFS\n  True peak:\n    Peak: " + c.p + " dBFS\n");
        EXPECT_TRUE(m.Ok) << c.i;
        EXPECT_EQ(m.Silenzio, c.silenzio) << c.i << " " << c.p;
    }
    const TMisuraMix vuota = LeggiMisuraMix("nessun riepilogo");
    EXPECT_FALSE(vuota.Ok);
    EXPECT_FALSE(vuota.Silenzio);
}

TInterruttoriMixer Stile() {
    TInterruttoriMixer s;
    s.MixStileForza = 0.5;
    s.MixStileBandeMin = {-8, -13, -20, -16, -30, -19, -25};
    s.MixStileBandeMax = {-6, -11, -15, -14, -20, -17, -23};
    s.MixStileLatiMin = -8;
    s.MixStileLatiMax = -6;
    s.MixStileLRA = 6;
    return s;
}

const std::array<double, 7> kBande = {-10, -12, -14, -16, -18, -20, -22};

TEST(ObiettiviProfilo, HalfWayToEachRangeAtStrengthOneHalf) {
    const TProfiloMix p = ObiettiviProfilo(kBande, -10.0, 12.0, Stile());
    // A band outside its range heads for the nearest edge, and the strength scales that move. Band
    // 0: -10 lies below -8..-6, the edge is -8, half the way is -9, gain 1. Band 1 is already
    // inside -13..-11 and stays.
    const std::array<double, 7> obiettivi = {-9, -12, -14.5, -16, -19, -19.5, -22.5};
    const std::array<double, 7> guadagni = {1, 0, -0.5, 0, -1, 0.5, -0.5};
    for (size_t j = 0; j < 7; ++j) {
        EXPECT_DOUBLE_EQ(p.T[j], obiettivi[j]) << j;
        EXPECT_DOUBLE_EQ(p.G[j], guadagni[j]) << j;
    }
    EXPECT_DOUBLE_EQ(p.DS, -9.0);
    // The side move as an amplitude factor: from -10 to -9 is 1 dB.
    EXPECT_NEAR(p.Wp, std::pow(10.0, 1.0 / 20.0), 1e-12);
    // Half the way from the measured 12 to the style's 6.
    EXPECT_DOUBLE_EQ(p.DL, 9.0);
    EXPECT_DOUBLE_EQ(p.Q, 1.5);  // (12 / 9 - 1) x 1.5 + 1
}

TEST(ObiettiviProfilo, LimitsOfGainWidthAndRatio) {
    TInterruttoriMixer s = Stile();
    s.MixStileForza = 1.0;
    s.MixStileBandeMin.fill(0.0);
    s.MixStileBandeMax.fill(-40.0);  // an upside-down range: the upper bound wins
    s.MixStileLatiMin = 0.0;
    s.MixStileLatiMax = 5.0;
    s.MixStileLRA = 2.0;
    const TProfiloMix p = ObiettiviProfilo(kBande, -30.0, 20.0, s);
    for (size_t j = 0; j < 7; ++j) {
        EXPECT_DOUBLE_EQ(p.T[j], -40.0);
        // The moves wanted run from -30 for band 0 to -18 for band 6, so all are cut at -9.
        EXPECT_DOUBLE_EQ(p.G[j], -9.0);
    }
    // The sides would need +30 dB, but the factor stops at 1.5. The ratio formula gives (20 / 2 -
    // 1) x 1.5 + 1 = 14.5 and stops at 4.
    EXPECT_DOUBLE_EQ(p.Wp, 1.5);
    EXPECT_DOUBLE_EQ(p.Q, 4.0);

    s.MixStileLRA = 25.0;  // already within the target range: no compression
    EXPECT_DOUBLE_EQ(ObiettiviProfilo(kBande, -30.0, 20.0, s).Q, 1.0);
    EXPECT_DOUBLE_EQ(ObiettiviProfilo(kBande, -30.0, 0.4, Stile()).Q, 1.0);  // range too small to judge
}

TEST(CorreggiProfilo, StopsOnTargetOtherwiseCorrectsOnce) {
    TProfiloMix p = ObiettiviProfilo(kBande, -10.0, 12.0, Stile());
    std::string nota;
    TProfiloMix vicino = p;
    // Half a dB off in sides and range is tolerated. The note still says 0.0, because it reports
    // the largest deviation among the bands.
    EXPECT_FALSE(CorreggiProfilo(vicino, p.T, p.DS + 0.5, p.DL + 0.5, nota));
    EXPECT_EQ(nota, "profilo stile: scarto max 0.0 dB");
    EXPECT_EQ(vicino.G, p.G);

    std::array<double, 7> misurate = p.T;
    misurate[3] += 2.0;
    ASSERT_TRUE(CorreggiProfilo(p, misurate, p.DS - 2.0, p.DL + 1.0, nota));
    EXPECT_EQ(nota, "profilo stile: scarto max 2.0 dB, corretto");
    // A band takes back 0.9 of its error, 0.9 x 2 = 1.8. The sides below take the full 2 dB, and
    // the ratio rises by 0.8 for 1 dB of excess range.
    EXPECT_DOUBLE_EQ(p.G[3], -1.8);
    EXPECT_DOUBLE_EQ(p.G[0], 1.0);
    EXPECT_NEAR(p.Wp, std::pow(10.0, 1.0 / 20.0) * std::pow(10.0, 2.0 / 20.0), 1e-12);
    EXPECT_DOUBLE_EQ(p.Q, 1.5 + 0.8);

    // Errors far beyond the limits: the gains stop at 12, the width at 0.4 and the ratio at 4.
    p.G.fill(11.5);
    misurate.fill(-40.0);
    ASSERT_TRUE(CorreggiProfilo(p, misurate, 30.0, 40.0, nota));
    for (double g : p.G) EXPECT_DOUBLE_EQ(g, 12.0);
    EXPECT_DOUBLE_EQ(p.Wp, 0.4);
    EXPECT_DOUBLE_EQ(p.Q, 4.0);
}

TEST(CatenaCompressore, TheProfileFirstThenTheStyleThenTheGlue) {
    TInterruttoriMixer s = Stile();
    TProfiloMix p;
    p.Q = 1.5;
    s.MixStileCompressore = "acompressor=threshold=0.2:ratio=2";
    s.MixUsaColla = true;
    // Style compressor and glue are both set here, yet the profile's own compressor is the one
    // used.
    EXPECT_EQ(CatenaCompressore("EQ,", 3.0, p, true, s),
              "EQ,volume=3.00dB,acompressor=threshold=0.1:ratio=1.50:attack=20:release=250:knee=6:makeup=1");
    EXPECT_EQ(CatenaCompressore("", 3.0, p, false, s), "volume=3.00dB,acompressor=threshold=0.2:ratio=2");
    s.MixStileCompressore.clear();
    EXPECT_EQ(CatenaCompressore("", -2.5, p, false, s),
              "volume=-2.50dB,acompressor=threshold=0.063:ratio=3:attack=20:release=200:knee=4:makeup=1");
    s.MixUsaColla = false;
    // A ratio this close to 1 adds no compressor, and the other two sources are off by now.
    p.Q = 1.05;
    EXPECT_EQ(CatenaCompressore("EQ,", 0.0, p, true, s), "EQ,volume=0.00dB");
    // Unlike in CatenaGuadagno, the limiter follows even when the peak ends under -1: -4 + 2 = -2
    // here and 1.5 - 6 = -4.5 below.
    EXPECT_EQ(CatenaDopoMisura("C2", "-18.0", "-4.0"), "C2,volume=2.00dB" + kPicco);
    EXPECT_EQ(CatenaDopoMisura("C2", "-10.0", "1.5"), "C2,volume=-6.00dB" + kPicco);
}

TEST(CodaUscita, FadesVolumeAndFinalLimiter) {
    // Ten seconds at 48000 frames of 2 channels and 4 bytes, plus 100 bytes that do not count as
    // sound. A fade of 3 starts at 10 - 3 = 7. One of 3.4 would need more than 10.2 seconds, and 9
    // seconds is exactly three fades of 3, so both give nothing.
    const int64_t dieciSecondi = 100 + 48000 * 2 * 4 * 10;
    EXPECT_EQ(SfumaturaFissa(dieciSecondi, 3.0), ",afade=t=out:st=7.00:d=3.00");
    EXPECT_EQ(SfumaturaFissa(dieciSecondi, 3.4), "");  // not longer than three fades
    EXPECT_EQ(SfumaturaFissa(dieciSecondi - 48000 * 8, 3.0), "");
    EXPECT_EQ(SfumaturaMorbida(12.3456, 1.5), ",afade=t=out:st=12.346:d=1.500:curve=qsin");

    // The volume is a percentage turned into a factor and held between 0.1 and 3.0: 113 gives
    // 1.13.
    EXPECT_EQ(CodaUscita(VolumeUscita(0)), ",volume=0.10,alimiter=limit=0.891:level=disabled:attack=5:release=100:asc=0");
    EXPECT_EQ(CodaUscita(VolumeUscita(500)), ",volume=3.00,alimiter=limit=0.891:level=disabled:attack=5:release=100:asc=0");
    EXPECT_EQ(CodaUscita(VolumeUscita(113)), ",volume=1.13,alimiter=limit=0.891:level=disabled:attack=5:release=100:asc=0");
    EXPECT_FLOAT_EQ(VolumeUscita(-20), 0.1f);
}

}  // namespace
