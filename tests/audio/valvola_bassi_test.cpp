#include "audio/valvola_bassi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <numbers>

#include "audio/biquad.h"
#include "audio/saturazione.h"
#include "audio/wav.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/wav_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kHz = 48000;

// Gain of a section at one frequency, from its coefficients.
double Risposta(const TBiquad& f, double hz) {
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * hz / kHz);
    return std::abs((f.b0 + f.b1 * z + f.b2 * z * z) / (1.0 + f.a1 * z + f.a2 * z * z));
}

// Amplitude of one frequency in a channel, by correlation over whole periods.
double Ampiezza(const std::vector<double>& s, uint16_t canali, uint16_t canale, double hz, size_t da) {
    std::complex<double> somma = 0.0;
    size_t n = 0;
    for (size_t j = da; (j + 1) * canali <= s.size(); ++j, ++n) {
        somma += s[j * canali + canale] * std::polar(1.0, -2.0 * std::numbers::pi * hz * static_cast<double>(j) / kHz);
    }
    return 2.0 * std::abs(somma) / static_cast<double>(n);
}

double Rms(const std::vector<double>& s) {
    double q = 0.0;
    for (double v : s) q += v * v;
    return std::sqrt(q / static_cast<double>(s.size()));
}

TEST(FiltriValvola, CookbookSectionsAndCurves) {
    TBiquad lp, hp;
    ProgettaPassaBasso(lp, kHz, 120.0, 0.7071);
    ProgettaPassaAlto(hp, kHz, 150.0, 0.7071);
    EXPECT_NEAR(Risposta(lp, 0.0), 1.0, 1e-12);
    EXPECT_NEAR(20.0 * std::log10(Risposta(lp, 120.0)), -3.01, 0.01);
    EXPECT_LT(Risposta(lp, 5000.0), 0.001);
    EXPECT_NEAR(Risposta(hp, 0.0), 0.0, 1e-12);
    EXPECT_NEAR(20.0 * std::log10(Risposta(hp, 150.0)), -3.01, 0.01);
    EXPECT_NEAR(Risposta(hp, kHz / 2.0), 1.0, 1e-9);

    EXPECT_EQ(SaturazioneMorbida(3.0), 1.0);
    EXPECT_EQ(SaturazioneMorbida(-7.0), -1.0);
    EXPECT_DOUBLE_EQ(ValvolaT0, std::tanh(0.3));
    // The rational curve is not exactly tanh: a small offset at 0 that the DC blocker removes.
    EXPECT_NEAR(SaturazioneValvola(0.0), 0.0, 0.002);
    EXPECT_NEAR((SaturazioneValvola(1e-6) - SaturazioneValvola(-1e-6)) / 2e-6, 1.0, 0.01);
    // The bias bends the two halves differently.
    EXPECT_GT(std::fabs(SaturazioneValvola(-0.8)), std::fabs(SaturazioneValvola(0.8)));
}

class ValvolaBassi : public ::testing::Test {
protected:
    CartellaTest dir;
    std::string ingresso = dir.file("mix.wav");
    std::string uscita = dir.file("colore.wav");
    std::string messaggio;

    bool Applica(bool valvola, bool bassi) {
        return ApplicaValvolaBassiWav(ingresso, uscita, valvola, bassi, messaggio);
    }
};

TEST_F(ValvolaBassi, KeepsTheLevelOfTheMixWhateverItIs) {
    // Bass and mids together, at two levels four times apart.
    std::vector<double> forte = Sinusoide(80.0, 0.3, kHz, kHz, 2);
    const std::vector<double> medi = Sinusoide(700.0, 0.1, kHz, kHz, 2);
    for (size_t i = 0; i < forte.size(); ++i) forte[i] += (i % 2 == 0 ? medi[i] : -medi[i]);
    std::vector<double> piano = forte;
    for (double& v : piano) v /= 4.0;

    ScriviWavFloat(ingresso, 2, kHz, forte);
    ASSERT_TRUE(Applica(true, true)) << messaggio;
    EXPECT_EQ(messaggio, "");
    const std::vector<double> uForte = LeggiTuttiCampioni(uscita);
    ScriviWavFloat(ingresso, 2, kHz, piano);
    ASSERT_TRUE(Applica(true, true)) << messaggio;
    const std::vector<double> uPiano = LeggiTuttiCampioni(uscita);

    ASSERT_EQ(uForte.size(), forte.size());
    for (size_t i = 0; i < uForte.size(); ++i) ASSERT_NEAR(uForte[i], 4.0 * uPiano[i], 1e-6) << i;
    // Colour, not a level change: within 2 dB of the dry mix.
    EXPECT_NEAR(20.0 * std::log10(Rms(uForte) / Rms(forte)), 0.0, 2.0);
}

TEST_F(ValvolaBassi, CompressesTheLowBandThreeToOneAboveMinus24Db) {
    // After the peak of the first sample is brought to 0.8, a constant passes the 120 Hz
    // low-pass whole and the 150 Hz high-pass not at all: the output settles to
    // dry + 0.45 x compressed low band.
    for (const double livelloDb : {-30.0, -12.0}) {
        const double a = std::pow(10.0, livelloDb / 20.0) / 0.8;
        std::vector<double> s = Costante(a, kHz / 2);
        s[0] = 1.0;
        ScriviWavFloat(ingresso, 1, kHz, s);
        ASSERT_TRUE(Applica(false, true)) << messaggio;
        const std::vector<double> u = LeggiTuttiCampioni(uscita);
        ASSERT_EQ(u.size(), s.size());  // mono stays mono
        const double guadagnoBasso = (u.back() / a - 1.0) / 0.45;
        const double attesoDb = livelloDb > -24.0 ? -(2.0 / 3.0) * (livelloDb + 24.0) : 0.0;
        EXPECT_NEAR(20.0 * std::log10(guadagnoBasso), attesoDb, 0.01) << livelloDb;
    }
}

TEST_F(ValvolaBassi, TubeAddsEvenHarmonicsWithoutOffsetPerChannel) {
    // A tone on the left only.
    std::vector<double> s = Sinusoide(200.0, 0.5, kHz, kHz, 2);
    for (size_t i = 1; i < s.size(); i += 2) s[i] = 0.0;
    ScriviWavFloat(ingresso, 2, kHz, s);
    ASSERT_TRUE(Applica(true, false)) << messaggio;
    const std::vector<double> u = LeggiTuttiCampioni(uscita);
    const size_t regime = kHz / 2;
    EXPECT_GT(Ampiezza(u, 2, 0, 400.0, regime), 0.01 * Ampiezza(u, 2, 0, 200.0, regime));
    double media = 0.0, destro = 0.0;
    for (size_t j = regime; j < kHz; ++j) {
        media += u[2 * j];
        destro = std::max(destro, std::fabs(u[2 * j + 1]));
    }
    EXPECT_NEAR(media / (kHz - regime), 0.0, 1e-4);
    EXPECT_LT(destro, 1e-9);  // the silent right channel keeps only the decayed offset
}

// A mix of many blocks goes through the two stages and comes out whole and the same on every
// run, stereo and mono, whatever each stage's thread does when.
TEST_F(ValvolaBassi, ALongMixComesOutTheSameOnEveryRun) {
    for (const uint16_t canali : {uint16_t{2}, uint16_t{1}}) {
        SCOPED_TRACE(canali);
        const int64_t frame = 5 * 16384 + 777;
        std::vector<double> mix = Sinusoide(60.0, 0.5, kHz, frame, canali);
        const std::vector<double> alto = Sinusoide(2500.0, 0.2, kHz, frame, canali);
        for (size_t i = 0; i < mix.size(); ++i) mix[i] += alto[i] * (i % 3 == 0 ? 1.0 : -0.5);
        ScriviWavFloat(ingresso, canali, kHz, mix);
        ASSERT_TRUE(Applica(true, true)) << messaggio;
        const std::vector<double> prima = LeggiTuttiCampioni(uscita);
        ASSERT_EQ(prima.size(), mix.size());
        for (int giro = 0; giro < 3; ++giro) {
            ASSERT_TRUE(Applica(true, true)) << messaggio;
            EXPECT_EQ(LeggiTuttiCampioni(uscita), prima);
        }
    }
}

TEST_F(ValvolaBassi, RefusesWithItsReasonAndLeavesNoOutput) {
    auto rifiuto = [&](bool valvola, bool bassi) {
        ScriviFile(uscita, {'o', 'l', 'd'});
        EXPECT_FALSE(Applica(valvola, bassi));
        EXPECT_FALSE(fs::exists(uscita)) << messaggio;
        return messaggio;
    };
    ScriviWavFloat(ingresso, 2, kHz, Sinusoide(100.0, 0.5, kHz, 1000, 2));
    EXPECT_EQ(rifiuto(false, false), "nessun effetto richiesto");
    ScriviWavFloat(ingresso, 2, kHz, Sinusoide(100.0, 0.00009, kHz, 1000, 2));
    EXPECT_EQ(rifiuto(true, true), "mix silenzioso");
    TFormatoWavProva pcm;
    ScriviWavProva(ingresso, pcm, Sinusoide(100.0, 0.5, kHz, 1000, 2));
    EXPECT_EQ(rifiuto(true, false), "formato WAV non supportato (serve float 32 bit)");
    ScriviWavFloat(ingresso, 1, 7999, Costante(0.5, 1000));
    EXPECT_EQ(rifiuto(true, false), "formato WAV non supportato (serve float 32 bit)");
    ScriviFile(ingresso, Bytes(43, 0));
    EXPECT_EQ(rifiuto(true, false), "WAV troppo corto");
    ScriviFile(ingresso, Bytes(60, 'x'));
    EXPECT_EQ(rifiuto(true, false), "non e' un WAV");
    TFormatoWavProva flt;
    flt.Formato = 3;
    flt.Bit = 32;
    ScriviFile(ingresso, FileRiff({ChunkFmt(flt), ChunkWav("LIST", Bytes(20, 0))}));
    EXPECT_EQ(rifiuto(true, false), "WAV senza dati");
    // An unfinished data chunk runs to the end of the file: a "fmt " after it is one of its samples.
    ScriviFile(ingresso, FileRiff({ChunkWavConDimensione("data", {}, 0), ChunkFmt(flt),
                                   ChunkWav("data", CodificaCampioni(flt, Costante(0.5, 100, 2)))}));
    EXPECT_EQ(rifiuto(true, false), "WAV senza dati");
    fs::remove(ingresso);
    EXPECT_NE(rifiuto(true, false), "");
}

TEST_F(ValvolaBassi, NeverWritesOverItsOwnInput) {
    ScriviWavFloat(ingresso, 2, kHz, Sinusoide(100.0, 0.5, kHz, 1000, 2));
    const auto prima = LeggiTuttiCampioni(ingresso);
    EXPECT_FALSE(ApplicaValvolaBassiWav(ingresso, ingresso, true, true, messaggio));
    EXPECT_EQ(messaggio, "file di uscita uguale al file di ingresso");
    EXPECT_FALSE(ApplicaValvolaBassiWav(ingresso, ingresso, false, false, messaggio));
    EXPECT_EQ(LeggiTuttiCampioni(ingresso), prima);
}

TEST_F(ValvolaBassi, ReadsAnUnfinishedDataChunkToTheEndOfTheFile) {
    TFormatoWavProva flt;
    flt.Formato = 3;
    flt.Bit = 32;
    const std::vector<double> s = Sinusoide(300.0, 0.5, kHz, 1001, 2);
    Bytes campioni = CodificaCampioni(flt, s);
    campioni.push_back(0);  // a cut frame at the end is left out
    for (const uint32_t dichiarati : {0u, 0xFFFFFFFFu}) {
        ScriviFile(ingresso, FileRiff({ChunkFmt(flt), ChunkWavConDimensione("data", campioni, dichiarati)}));
        ASSERT_TRUE(Applica(true, true)) << messaggio;
        TWav wav(uscita);
        EXPECT_EQ(wav.NumFrame(), 1001);
        EXPECT_EQ(fs::file_size(uscita), 44u + 1001u * 8u);
    }
}

}  // namespace
