#include "audio/passo_misura_interno.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/esegui_ffmpeg.h"
#include "audio/misure_loudness.h"
#include "audio/somma_wav.h"
#include "support/file_temp.h"
#include "support/wav_builder.h"

namespace {

constexpr const char* kFFmpeg = "/usr/bin/ffmpeg";

// A chord that swells past full scale and back, so that a limiter has work to do, with the
// right channel apart from the left.
std::vector<double> Crescendo(uint16_t canali, uint32_t frequenza, double secondi) {
    const auto frame = static_cast<int64_t>(secondi * frequenza);
    std::vector<double> campioni(static_cast<size_t>(frame * canali));
    for (int64_t i = 0; i < frame; ++i) {
        const double t = static_cast<double>(i) / frequenza;
        const double inviluppo = 1.4 * std::sin(M_PI * t / secondi);
        for (uint16_t c = 0; c < canali; ++c) {
            const double f = 220.0 * (c + 1);
            campioni[static_cast<size_t>(i * canali + c)] =
                inviluppo * (0.6 * std::sin(2 * M_PI * f * t) + 0.4 * std::sin(2 * M_PI * 1.5 * f * t + c));
        }
    }
    return campioni;
}

// What the mixer's processes give for the same pass: the file the writer writes, and what the
// single meter prints of it.
std::string PassoDiFFmpeg(const std::string& ingresso, const std::string& grafo, const std::string& file) {
    std::string uscita;
    EXPECT_EQ(EseguiFFmpeg(kFFmpeg, {"-nostdin", "-nostats", "-i", FileFFmpeg(ingresso), "-filter_complex", grafo,
                                     "-map", "[wav]", "-c:a", "pcm_f32le", "-y", FileFFmpeg(file)},
                           uscita),
              0)
        << uscita;
    EXPECT_EQ(EseguiFFmpeg(kFFmpeg, {"-nostdin", "-nostats", "-i", FileFFmpeg(file), "-af", "ebur128=peak=true", "-f",
                                     "null", "-"},
                           uscita),
              0)
        << uscita;
    return uscita;
}

struct TFigure {
    std::string I, Picco;
    double Range = -1.0;
};

TFigure Figure(const std::string& uscita) {
    TFigure f;
    EXPECT_TRUE(LeggiRiepilogoEbur128(uscita, f.I, f.Picco)) << uscita;
    EXPECT_TRUE(LeggiLRA(uscita, f.Range)) << uscita;
    return f;
}

class PassoMisuraInternoTest : public ::testing::Test {
protected:
    CartellaTest cartella_;
};

// The pass run here writes the very file ffmpeg writes, with or without measuring it, and
// reads the figures its meter reads: the mix's limiter, the widening of a mix at another
// rate, and a mono file.
TEST_F(PassoMisuraInternoTest, WritesAndMeasuresAsFfmpegDoes) {
    struct Caso {
        const char* nome;
        uint16_t canali;
        uint32_t frequenza;
        const char* grafo;
    };
    const Caso casi[] = {
        {"limiter", 2, 48000, "aresample=48000,alimiter=limit=0.97:level=disabled:attack=50:release=300:asc=0[wav]"},
        {"widening", 2, 44100, "[0:a]aresample=48000,extrastereo=m=1.6,volume=0.7[wav]"},
        {"mono", 1, 48000, "[0:a]volume=0.5[wav]"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        const std::string ingresso = cartella_.file("in.wav");
        ScriviWavFloat(ingresso, caso.canali, caso.frequenza, Crescendo(caso.canali, caso.frequenza, 3.0));
        const std::string atteso = PassoDiFFmpeg(ingresso, caso.grafo, cartella_.file("ffmpeg.wav"));

        std::string uscita;
        ASSERT_EQ(PassoMisuraInterno(ingresso, caso.grafo, cartella_.file("qui.wav"), nullptr, uscita), 0);
        EXPECT_EQ(ContenutoFile(cartella_.file("qui.wav")), ContenutoFile(cartella_.file("ffmpeg.wav")));
        const TFigure qui = Figure(uscita);
        const TFigure la = Figure(atteso);
        EXPECT_EQ(qui.I, la.I);
        EXPECT_EQ(qui.Picco, la.Picco);
        EXPECT_EQ(qui.Range, la.Range);
        ASSERT_EQ(PassoInterno(ingresso, caso.grafo, cartella_.file("solo.wav"), nullptr), 0);
        EXPECT_EQ(ContenutoFile(cartella_.file("solo.wav")), ContenutoFile(cartella_.file("ffmpeg.wav")));
    }
}

// Without a file the pass only measures; a cancel stops it; what it cannot run here it
// leaves to ffmpeg, with no figures of its own.
TEST_F(PassoMisuraInternoTest, MeasuresAloneStopsAndStepsAside) {
    const std::string grafo = "aresample=48000,volume=0.5[wav]";
    const std::string ingresso = cartella_.file("in.wav");
    ScriviWavFloat(ingresso, 2, 48000, Crescendo(2, 48000, 2.0));
    std::string uscita;
    ASSERT_EQ(PassoMisuraInterno(ingresso, grafo, "", nullptr, uscita), 0);
    EXPECT_EQ(Figure(uscita).I, Figure(PassoDiFFmpeg(ingresso, grafo, cartella_.file("ffmpeg.wav"))).I);

    const std::atomic<bool> ferma{true};
    uscita.clear();
    EXPECT_EQ(PassoMisuraInterno(ingresso, grafo, cartella_.file("fermo.wav"), &ferma, uscita), -2);
    EXPECT_TRUE(uscita.empty());

    const std::string intero = cartella_.file("pcm16.wav");
    ScriviWavProva(intero, FormatoProva(1, 16), Sinusoide(440, 0.5, 48000, 4800, 2));
    struct Caso {
        const char* nome;
        std::string ingresso, grafo, file;
    };
    const Caso casi[] = {
        {"16-bit input", intero, grafo, ""},
        {"missing input", cartella_.file("manca.wav"), grafo, ""},
        {"unknown filter", ingresso, "nessunfiltro=1[wav]", ""},
        {"two inputs", ingresso, "[0:a][1:a]amix=inputs=2[wav]", ""},
        {"unwritable file", ingresso, grafo, cartella_.file("manca/out.wav")},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(PassoMisuraInterno(caso.ingresso, caso.grafo, caso.file, nullptr, uscita), -1);
        EXPECT_TRUE(uscita.empty());
    }
}

// Over the stems' sum as it is made, the pass writes and prints what it does over the sum's
// file; a cancel stops it, and stems the sum would not take are left to the other roads.
TEST_F(PassoMisuraInternoTest, OverTheSumAsItIsMadeAsOverItsFile) {
    const std::string grafo = "aresample=48000,alimiter=limit=0.97:level=disabled:attack=50:release=300:asc=0[wav]";
    std::vector<std::string> stem;
    for (int i = 0; i < 3; ++i) {
        stem.push_back(cartella_.file("stem" + std::to_string(i) + ".wav"));
        std::vector<double> campioni = Crescendo(2, 48000, 40.0 - 7.0 * i);
        for (double& x : campioni) x *= 0.5 + 0.2 * i;
        ScriviWavFloat(stem.back(), 2, 48000, campioni);
    }
    ASSERT_TRUE(SommaWavFloat(stem, cartella_.file("somma.wav"), nullptr, 2));
    std::string atteso;
    ASSERT_EQ(PassoMisuraInterno(cartella_.file("somma.wav"), grafo, cartella_.file("dal_file.wav"), nullptr, atteso), 0);

    std::string uscita;
    ASSERT_EQ(PassoMisuraSomma(stem, grafo, cartella_.file("dalla_somma.wav"), nullptr, uscita), 0);
    EXPECT_EQ(uscita, atteso);
    EXPECT_TRUE(ContenutoFile(cartella_.file("dalla_somma.wav")) == ContenutoFile(cartella_.file("dal_file.wav")));
    uscita.clear();
    ASSERT_EQ(PassoMisuraSomma(stem, grafo, "", nullptr, uscita), 0);
    EXPECT_EQ(uscita, atteso);

    const std::atomic<bool> ferma{true};
    uscita.clear();
    EXPECT_EQ(PassoMisuraSomma(stem, grafo, cartella_.file("fermo.wav"), &ferma, uscita), -2);
    EXPECT_TRUE(uscita.empty());
    const std::string mono = cartella_.file("mono.wav");
    ScriviWavFloat(mono, 1, 48000, Crescendo(1, 48000, 2.0));
    EXPECT_EQ(PassoMisuraSomma({stem[0], mono}, grafo, "", nullptr, uscita), -1);
    EXPECT_EQ(PassoMisuraSomma({stem[0], cartella_.file("manca.wav")}, grafo, "", nullptr, uscita), -1);
    EXPECT_TRUE(uscita.empty());
}

}  // namespace
