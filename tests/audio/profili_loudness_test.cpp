#include "audio/profili_loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numeric>
#include <string>

#include "platform/processo.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/wav_builder.h"

namespace {

namespace fs = std::filesystem;

TFormatoWavProva Pcm16(uint16_t canali, uint32_t frequenza) {
    TFormatoWavProva f;
    f.Canali = canali;
    f.Frequenza = frequenza;
    return f;
}

TEST(ProfiloWavLoudness, MeasuresPlainMeanSquareLevels) {
    CartellaTest dir;
    const std::string p = dir.file("livelli.wav");

    // A 1 kHz sine at 48 kHz fills every 100 ms window with whole periods.
    ScriviWavFloat(p, 2, 48000, Sinusoide(1000.0, 0.5, 48000, 48000, 2));
    TPunteSerie livelli = ProfiloWavLoudness(p, 100);
    ASSERT_EQ(livelli.size(), 10u);
    for (double l : livelli) EXPECT_NEAR(l, 20.0 * std::log10(0.5) - 10.0 * std::log10(2.0), 1e-6);

    std::vector<double> quadra;
    for (int j = 0; j < 8000; ++j) quadra.push_back((j / 20) % 2 == 0 ? 1.0 : -1.0);
    ScriviWavFloat(p, 1, 8000, quadra);
    livelli = ProfiloWavLoudness(p, 250);
    ASSERT_EQ(livelli.size(), 4u);
    for (double l : livelli) EXPECT_DOUBLE_EQ(l, 0.0);

    ScriviWavProva(p, Pcm16(2, 44100), Costante(0.0, 44100, 2));
    livelli = ProfiloWavLoudness(p, 100);
    EXPECT_EQ(livelli, TPunteSerie(10, -120.0));
}

TEST(ProfiloWavLoudness, AveragesTheShortLastWindowOverWhatItHolds) {
    CartellaTest dir;
    const std::string p = dir.file("coda.wav");
    // 25 ms at 8000 Hz: two 10 ms windows of 80 frames, then 40 frames at another level;
    // the channels are averaged together.
    std::vector<double> s = Costante(0.5, 160, 2);
    for (int j = 0; j < 40; ++j) s.insert(s.end(), {0.25, 0.0});
    ScriviWavFloat(p, 2, 8000, s);
    const TPunteSerie livelli = ProfiloWavLoudness(p, 10);
    ASSERT_EQ(livelli.size(), 3u);
    EXPECT_NEAR(livelli[0], 10.0 * std::log10(0.25), 1e-12);
    EXPECT_NEAR(livelli[2], 10.0 * std::log10(0.0625 / 2.0), 1e-12);
}

TEST(ProfiloWavLoudness, WindowOutsideItsRangeGivesNothingAndErrorsReachTheCaller) {
    CartellaTest dir;
    EXPECT_TRUE(ProfiloWavLoudness(dir.file("assente.wav"), 5).empty());
    EXPECT_TRUE(ProfiloWavLoudness(dir.file("assente.wav"), 2500).empty());
    EXPECT_THROW(ProfiloWavLoudness(dir.file("assente.wav"), 100), std::system_error);
    ScriviFile(dir.file("rotto.wav"), {'R', 'I', 'F', 'F'});
    EXPECT_THROW(ProfiloWavLoudness(dir.file("rotto.wav"), 100), std::runtime_error);
}

// ffmpeg's astats measures the overall RMS level of a whole file the same way: the mean
// square of every sample of every channel, in dB.
TEST(ProfiloWavLoudness, AgreesWithFfmpegOnAMixedSignal) {
    const std::string ffmpeg = platform::CercaEseguibile("ffmpeg");
    if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg not installed";
    CartellaTest dir;
    const std::string p = dir.file("misto.wav");
    std::vector<double> s = Sinusoide(220.0, 0.3, 48000, 48000, 2);
    const std::vector<double> alto = Sinusoide(3100.0, 0.2, 48000, 48000, 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = (i % 2 == 0 ? s[i] + alto[i] : s[i] * 0.5);
    ScriviWavFloat(p, 2, 48000, s);

    const TPunteSerie livelli = ProfiloWavLoudness(p, 100);
    ASSERT_EQ(livelli.size(), 10u);
    double potenza = 0.0;
    for (double l : livelli) potenza += std::pow(10.0, l / 10.0) / 10.0;  // equal windows

    const auto r = platform::EseguiProgramma(
        ffmpeg, {"-hide_banner", "-nostats", "-i", "file:" + p, "-af",
                 "astats=measure_perchannel=none:measure_overall=RMS_level", "-f", "null", "-"});
    ASSERT_EQ(r.codiceUscita, 0) << r.uscita;
    const size_t k = r.uscita.find("RMS level dB: ");
    ASSERT_NE(k, std::string::npos) << r.uscita;
    const double rmsFfmpeg = std::stod(r.uscita.substr(k + 14));
    EXPECT_NEAR(10.0 * std::log10(potenza), rmsFfmpeg, 0.01);
}

class InviluppoDb : public ::testing::Test {
protected:
    void SetUp() override {
        sorgente = dir.file("sorgente.wav");
        destinazione = dir.file("uscita.wav");
    }
    CartellaTest dir;
    std::string sorgente;
    std::string destinazione;
};

TEST_F(InviluppoDb, ZeroDbCopiesTheSamplesAsFloats) {
    const std::vector<double> s = Sinusoide(440.0, 0.7, 44100, 4410 * 3 + 17, 2);
    ScriviWavProva(sorgente, Pcm16(2, 44100), s);
    ASSERT_TRUE(ApplicaInviluppoDbWav(sorgente, destinazione, TPunteSerie(4, 0.0), 100));
    TWav uscita(destinazione);
    EXPECT_EQ(uscita.Formato(), 3);
    EXPECT_EQ(uscita.Frequenza(), 44100u);
    EXPECT_EQ(fs::file_size(destinazione), 44u + 8u * static_cast<uint64_t>(uscita.NumFrame()));
    EXPECT_EQ(LeggiTuttiCampioni(destinazione), LeggiTuttiCampioni(sorgente));
}

TEST_F(InviluppoDb, GainMovesLinearlyInDbAcrossEachWindowAndTheLastHolds) {
    // 100 ms windows at 8000 Hz are 800 frames; 2000 frames make three windows.
    ScriviWavFloat(sorgente, 1, 8000, Costante(0.5, 2000));
    ASSERT_TRUE(ApplicaInviluppoDbWav(sorgente, destinazione, {0.0, -6.0, -12.0, 40.0}, 100));
    const std::vector<double> u = LeggiTuttiCampioni(destinazione);
    ASSERT_EQ(u.size(), 2000u);
    auto db = [&](size_t j) { return 20.0 * std::log10(u[j] / 0.5); };
    EXPECT_NEAR(db(0), 0.0, 1e-5);
    EXPECT_NEAR(db(400), -3.0, 1e-5);
    EXPECT_NEAR(db(800), -6.0, 1e-5);
    EXPECT_NEAR(db(1200), -9.0, 1e-5);
    // The third window moves towards the fourth value although that window has no frames.
    EXPECT_NEAR(db(1600), -12.0, 1e-5);
    EXPECT_NEAR(db(1800), -12.0 + 52.0 * 0.25, 1e-4);
}

TEST_F(InviluppoDb, FailsWithoutLeavingADestination) {
    ScriviWavFloat(sorgente, 2, 48000, Costante(0.5, 48000, 2));
    ScriviFile(destinazione, {'o', 'l', 'd'});
    // Ten windows need ten values.
    EXPECT_FALSE(ApplicaInviluppoDbWav(sorgente, destinazione, TPunteSerie(9, 0.0), 100));
    EXPECT_FALSE(fs::exists(destinazione));
    EXPECT_TRUE(ApplicaInviluppoDbWav(sorgente, destinazione, TPunteSerie(10, 0.0), 100));

    fs::remove(destinazione);
    EXPECT_FALSE(ApplicaInviluppoDbWav(sorgente, destinazione, TPunteSerie(10, 0.0), 5));
    EXPECT_FALSE(ApplicaInviluppoDbWav(sorgente, destinazione, {}, 100));
    EXPECT_FALSE(ApplicaInviluppoDbWav(sorgente, "", TPunteSerie(10, 0.0), 100));
    EXPECT_FALSE(ApplicaInviluppoDbWav(dir.file("assente.wav"), destinazione, TPunteSerie(10, 0.0), 100));
    EXPECT_FALSE(fs::exists(destinazione));
}

TEST_F(InviluppoDb, RefusesToWriteOverItsOwnSource) {
    ScriviWavFloat(sorgente, 2, 48000, Costante(0.5, 4800, 2));
    const auto prima = fs::file_size(sorgente);
    EXPECT_FALSE(ApplicaInviluppoDbWav(sorgente, sorgente, TPunteSerie(1, -6.0), 100));
    EXPECT_FALSE(ApplicaInviluppoDbWav(sorgente, dir.file(".") + "/sorgente.wav", TPunteSerie(1, -6.0), 100));
    ASSERT_TRUE(fs::exists(sorgente));
    EXPECT_EQ(fs::file_size(sorgente), prima);
    EXPECT_EQ(LeggiTuttiCampioni(sorgente), Costante(0.5, 4800, 2));
}

}  // namespace
