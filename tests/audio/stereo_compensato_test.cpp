/*
 * Checks the ffmpeg filter chain that FiltroStereoCompensato builds for a WAV mix and a stereo
 * width. Each test writes a synthetic mix to the fixture's one WAV path, calls Filtro, and reads
 * the chain or the error text back from the fixture's strings, which the next call overwrites.
 * Mixes with a known balance of mid and side make the expected band gains computable by hand. The
 * last test runs the chain through a real ffmpeg and measures the level.
 */
#include "audio/stereo_compensato.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <regex>

#include "platform/processo.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/wav_builder.h"

namespace {

struct TVoce {
    double hz;
    // Kept as the text found in the filter, so that tests compare the written digits and sign
    // exactly, without a tolerance.
    std::string guadagno;
};

std::vector<TVoce> Voci(const std::string& filtro) {
    std::vector<TVoce> voci;
    // An entry that doesn't fit this pattern is skipped silently, so a malformed band shows up
    // only as a missing one.
    const std::regex voce(R"(entry\(([0-9.]+),(-?[0-9.]+)\))");
    for (auto it = std::sregex_iterator(filtro.begin(), filtro.end(), voce); it != std::sregex_iterator(); ++it) {
        voci.push_back({std::stod((*it)[1]), (*it)[2]});
    }
    return voci;
}

// Stereo white noise from independent mid and side parts.
std::vector<double> Rumore(double medio, double laterale, int64_t frame, uint32_t seme = 7) {
    // A fixed seed gives the same samples on every run, so the expected gains and tolerances hold
    // each time.
    std::mt19937 gen(seme);
    std::normal_distribution<double> n(0.0, 1.0);
    std::vector<double> s;
    for (int64_t j = 0; j < frame; ++j) {
        const double m = medio * n(gen);
        const double l = laterale * n(gen);
        // With medio at 0 the right channel is the left one negated; with laterale at 0 the two
        // channels are equal.
        s.insert(s.end(), {m + l, m - l});
    }
    return s;
}

class StereoCompensato : public ::testing::Test {
protected:
    CartellaTest dir;
    // Its initializer calls dir, so dir must stay declared above it.
    std::string wav = dir.file("mix.wav");
    std::string filtro;
    std::string errore;

    // Puts the width first, since every test sets it, while the reference chain and the progress
    // callback are mostly left empty.
    bool Filtro(double larghezza, const std::string& riferimento = "", const TStereoContinua& continua = {}) {
        return FiltroStereoCompensato(wav, filtro, errore, continua, riferimento, larghezza);
    }
};

// Doubling a mix that is all side multiplies its power by 4, so each band must give back 10
// log10(4) = 6.0206 dB, whatever its frequency.
TEST_F(StereoCompensato, SideOnlyMixLosesSixDbPerBandAtDoubleWidth) {
    ScriviWavFloat(wav, 2, 48000, Rumore(0.0, 0.2, 48000));
    ASSERT_TRUE(Filtro(2.0)) << errore;
    const auto voci = Voci(filtro);
    ASSERT_FALSE(voci.empty());
    for (const TVoce& v : voci) EXPECT_EQ(v.guadagno, "-6.0206") << v.hz;
    EXPECT_EQ(filtro.substr(0, filtro.find("gain_entry")), "extrastereo=m=2.0000:c=disabled,firequalizer=");
    EXPECT_EQ(filtro.substr(filtro.find("':zero")),
              "':zero_phase=on:delay=0.03:accuracy=2,atrim=start=0:end=1.000000000,asetpts=PTS-STARTPTS");
}

// Without a side part the width changes nothing, below 1 or above it, so the gain is 0 dB. Silence
// has no power to form a ratio from and must still give 0. Comparing text also rejects "-0.0000".
TEST_F(StereoCompensato, MonoAndSilentMixesKeepEveryBand) {
    for (const bool silenzioso : {false, true}) {
        ScriviWavFloat(wav, 2, 48000, silenzioso ? Costante(0.0, 20000, 2) : Rumore(0.3, 0.0, 20000));
        for (const double larghezza : {0.5, 3.0}) {
            ASSERT_TRUE(Filtro(larghezza)) << errore;
            for (const TVoce& v : Voci(filtro)) ASSERT_EQ(v.guadagno, "0.0000") << v.hz << " " << larghezza;
        }
    }
}

TEST_F(StereoCompensato, BandsRunFromThirtyHzBySixthsOfAnOctaveToHalfTheRate) {
    ScriviWavFloat(wav, 2, 48000, Rumore(0.2, 0.1, 5000));
    ASSERT_TRUE(Filtro(1.5)) << errore;
    const auto voci = Voci(filtro);
    // k = 57 gives about 21722 Hz; k = 58 would give about 24382 Hz, beyond half the rate.
    ASSERT_EQ(voci.size(), 60u);  // 0 Hz, 30 Hz x 2^(k/6) for k = 0..57, 24000 Hz
    EXPECT_EQ(voci[0].hz, 0.0);
    EXPECT_EQ(voci[0].guadagno, voci[1].guadagno);
    // Frequencies are written with two decimals, so rounding moves them by up to 0.005 Hz.
    for (size_t k = 0; k + 1 < 59; ++k) EXPECT_NEAR(voci[k + 1].hz, 30.0 * std::pow(2.0, k / 6.0), 0.006) << k;
    EXPECT_EQ(voci.back().hz, 24000.0);
    EXPECT_NE(filtro.find("entry(0.00,"), std::string::npos);
    EXPECT_NE(filtro.find(";entry(24000.00,"), std::string::npos);
}

TEST_F(StereoCompensato, ReadsAtMostOneWindowPerHop) {
    int finestre = 0;
    // Called once per window and true each time, so it counts the windows without stopping the
    // analysis.
    const TStereoContinua conta = [&] { return ++finestre > 0; };
    ScriviWavFloat(wav, 2, 8000, Rumore(0.2, 0.1, 5000));
    ASSERT_TRUE(Filtro(2.0, "", conta)) << errore;
    EXPECT_EQ(finestre, 1);  // one zero-padded window
    finestre = 0;
    ScriviWavFloat(wav, 2, 8000, Rumore(0.2, 0.1, 100000));
    ASSERT_TRUE(Filtro(2.0, "", conta)) << errore;
    // The last start is 12 x 8192 = 98304; the next one, 106496, lies past the end.
    EXPECT_EQ(finestre, 13);  // windows at 0, 8192, ... below 100000

    // A false return stops the work. The chain left by the previous call must be cleared too, so
    // that no caller picks up a stale filter.
    ASSERT_FALSE(Filtro(2.0, "", [] { return false; }));
    EXPECT_EQ(errore, "Interrotto dall'utente.");
    EXPECT_EQ(filtro, "");
}

TEST_F(StereoCompensato, RetimesAReferenceChainKeepingEverythingElse) {
    ScriviWavFloat(wav, 2, 8000, Costante(0.1, 15 * 8000, 2));
    const std::string prima = "extrastereo=m=1.5000:c=disabled,firequalizer=gain_entry='entry(0.00,1.0000)'";
    const std::string dopo = ",asetpts=PTS-STARTPTS";
    // The width argument of 1.0 doesn't touch the 1.5 in the reference: only the end of atrim is
    // rewritten, from 12 to the mix's 120000 / 8000 = 15 seconds.
    ASSERT_TRUE(Filtro(1.0, prima + ",atrim=start=0:end=12.000000000" + dopo)) << errore;
    EXPECT_EQ(filtro, prima + ",atrim=start=0:end=15.000000000" + dopo);
    ASSERT_TRUE(Filtro(1.0, "atrim=start=0:end=3")) << errore;
    EXPECT_EQ(filtro, "atrim=start=0:end=15.000000000");
    // Without an end value there is nothing to retime, so the reference is refused.
    EXPECT_FALSE(Filtro(1.0, "atrim=start=0"));
    EXPECT_EQ(errore, "curva stereo non valida");
}

// Every "data" chunk met replaces the one before it, so the last one gives the length.
TEST_F(StereoCompensato, TheLastDataChunkGivesTheLength) {
    const TFormatoWavProva flt{3, 32, 2, 8000};
    ScriviFile(wav, FileRiff({ChunkFmt(flt), ChunkWav("data", CodificaCampioni(flt, Costante(0.1, 8000, 2))),
                              ChunkWav("data", CodificaCampioni(flt, Costante(0.1, 16000, 2)))}));
    // The second chunk holds 16000 frames, 2 seconds at 8000 Hz; the first would give 1 second and
    // both together 3.
    ASSERT_TRUE(Filtro(1.0, "atrim=start=0:end=3")) << errore;
    EXPECT_EQ(filtro, "atrim=start=0:end=2.000000000");
}

TEST_F(StereoCompensato, UnitWidthNeedsNoFile) {
    wav = dir.file("assente.wav");
    ASSERT_TRUE(Filtro(1.0));
    EXPECT_EQ(filtro, "anull");
    // Widths this close to 1 count as 1 and also skip reading the file.
    ASSERT_TRUE(Filtro(1.000009));
    EXPECT_EQ(filtro, "anull");
    // A reference needs the mix's length, so here the absent file is an error even at width 1.
    EXPECT_FALSE(Filtro(1.0, "atrim=end=1"));
    EXPECT_NE(errore, "");
}

TEST_F(StereoCompensato, SaysWhyItCannotBuildTheFilter) {
    // Writes the bytes as the mix, expects a failure that leaves no filter, and returns the
    // message for comparison.
    auto errore_di = [&](const Bytes& file, double larghezza = 2.0) {
        ScriviFile(wav, file);
        EXPECT_FALSE(Filtro(larghezza));
        EXPECT_EQ(filtro, "");
        return errore;
    };
    TFormatoWavProva flt;
    flt.Formato = 3;
    flt.Bit = 32;
    TFormatoWavProva mono = flt;
    mono.Canali = 1;
    TFormatoWavProva pcm;
    TFormatoWavProva esteso = flt;
    esteso.Esteso = true;
    const Bytes buono = WavProva(flt, Costante(0.5, 100, 2));
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // The file is valid here, so only the width can cause the refusal. NaN compares false with
    // both limits, so it needs a check that doesn't let it through.
    for (double fuori : {0.05, -0.09, 10.5, nan, std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(errore_di(buono, fuori), "larghezza stereo fuori intervallo 0.1..10") << fuori;
    }
    EXPECT_EQ(errore_di(WavProva(mono, Costante(0.5, 100))), "serve WAV float32 stereo");
    EXPECT_EQ(errore_di(WavProva(pcm, Costante(0.5, 100, 2))), "serve WAV float32 stereo");
    // A missing data chunk gives the same message as a wrong format, while one that is present but
    // empty has its own.
    EXPECT_EQ(errore_di(FileRiff({ChunkFmt(flt)})), "serve WAV float32 stereo");
    EXPECT_EQ(errore_di(FileRiff({ChunkFmt(flt), ChunkWav("data", {})})), "WAV vuoto");
    // The chunk declares 17 bytes but only 16 follow.
    EXPECT_EQ(errore_di(FileRiff({ChunkFmt(flt), ChunkWavConDimensione("data", Bytes(16, 0), 17)})),
              "chunk WAV incompleto");
    EXPECT_EQ(errore_di([&] { Bytes b = buono; b[0] = 'r'; return b; }()), "WAV RIFF richiesto");
    EXPECT_EQ(errore_di([&] { Bytes b = buono; b[9] = 'x'; return b; }()), "WAV richiesto");
    EXPECT_EQ(errore_di(WavProva(flt, {0.5, 0.5, nan, 0.5})), "campioni WAV non finiti");
    ScriviFile(wav, WavProva(esteso, Costante(0.5, 100, 2)));
    EXPECT_TRUE(Filtro(2.0)) << errore;  // an extensible float header is fine
}

// ffmpeg itself: the filter parses, and the widened mix keeps its power because every band
// gets back what scaling the side changed.
TEST_F(StereoCompensato, FfmpegWidensWhileKeepingThePower) {
    const std::string ffmpeg = platform::CercaEseguibile("ffmpeg");
    if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg not installed";
    ScriviWavFloat(wav, 2, 48000, Rumore(0.1, 0.05, 3 * 48000));
    auto rms = [&](const std::string& catena) {
        const auto r = platform::EseguiProgramma(
            ffmpeg, {"-hide_banner", "-nostats", "-i", "file:" + wav, "-af",
                     catena + ",astats=measure_perchannel=none:measure_overall=RMS_level", "-f", "null", "-"});
        EXPECT_EQ(r.codiceUscita, 0) << r.uscita;
        // The last match is taken and the 14 characters of the label are skipped; stod then stops
        // at the end of the number.
        const size_t k = r.uscita.rfind("RMS level dB: ");
        return k == std::string::npos ? 0.0 : std::stod(r.uscita.substr(k + 14));
    };
    ASSERT_TRUE(Filtro(2.0)) << errore;
    const double asciutto = rms("anull");
    // Mid power is 0.01 and side power 0.0025, 0.0125 together. Doubling the side gives 0.02, a
    // ratio of 1.6, so the uncompensated mix rises by about 2.04 dB.
    EXPECT_NEAR(rms("extrastereo=m=2.0000:c=disabled"), asciutto + 10.0 * std::log10((0.01 + 4 * 0.0025) / 0.0125), 0.1);
    EXPECT_NEAR(rms(filtro), asciutto, 0.3);
}

}  // namespace
