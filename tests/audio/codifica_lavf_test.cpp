/*
 * Holds the program's own encoder to the output of the ffmpeg command line, which encodes the same
 * input with the same filter chain as the reference. A second test covers the two negative codes,
 * one for input the encoder declines and one for a cancelled run. Test signals are generated into
 * a temporary folder, and /usr/bin/ffmpeg has to be installed for the comparison.
 */
#include "audio/codifica_lavf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "audio/esegui_ffmpeg.h"
#include "support/file_temp.h"
#include "support/wav_builder.h"

namespace {

// A mastering chain as the mixer builds it: gain, fade, output volume and the peak limiter.
constexpr const char* kCatena =
    "volume=6.00dB,afade=t=out:st=1.5:d=1.000:curve=qsin,volume=1.12,"
    "alimiter=limit=0.891:level=disabled:attack=5:release=100:asc=0";

// Each channel gets its own tone, 330 Hz and then 660 Hz, over a shared 1250 Hz one, so swapped or
// merged channels would change the file. Peaks come near 0.7; after the chain's 6 dB and 1.12 that
// is about 1.56, so the limiter at 0.891 has work to do.
std::vector<double> Accordo(uint16_t canali, uint32_t frequenza, double secondi) {
    const auto frame = static_cast<int64_t>(secondi * frequenza);
    std::vector<double> campioni(static_cast<size_t>(frame * canali));
    for (int64_t i = 0; i < frame; ++i) {
        const double t = static_cast<double>(i) / frequenza;
        for (uint16_t c = 0; c < canali; ++c) {
            campioni[static_cast<size_t>(i * canali + c)] =
                0.5 * std::sin(2 * M_PI * 330.0 * (c + 1) * t) + 0.2 * std::sin(2 * M_PI * 1250.0 * t);
        }
    }
    return campioni;
}

std::string CodificaDiFFmpeg(const std::string& ingresso, const std::string& catena, bool wav, const std::string& file) {
    std::vector<std::string> argomenti = {"-nostats", "-nostdin", "-loglevel", "error", "-i", FileFFmpeg(ingresso),
                                          "-af", catena};
    if (wav) {
        argomenti.insert(argomenti.end(), {"-codec:a", "pcm_s16le", "-f", "wav"});
    } else {
        argomenti.insert(argomenti.end(), {"-codec:a", "libmp3lame", "-b:a", "320k", "-f", "mp3"});
    }
    // -y is needed because the cases reuse one output name, and ffmpeg would otherwise refuse to
    // overwrite it.
    argomenti.insert(argomenti.end(), {"-y", FileFFmpeg(file)});
    std::string uscita;
    // EXPECT rather than ASSERT, because a fatal assertion compiles only in a function returning
    // void.
    EXPECT_EQ(EseguiFFmpeg("/usr/bin/ffmpeg", argomenti, uscita), 0) << uscita;
    return ContenutoFile(file);
}

class CodificaLavfTest : public ::testing::Test {
protected:
    CartellaTest cartella_;
};

// The file written here is the one ffmpeg writes, to the byte: an MP3 of a stereo mix and of a
// mono one, and a 16-bit WAV.
TEST_F(CodificaLavfTest, WritesTheFileFfmpegWrites) {
    struct Caso {
        const char* nome;
        uint16_t canali;
        uint32_t frequenza;
        bool wav;
    };
    const Caso casi[] = {{"stereo MP3", 2, 48000, false}, {"mono MP3 at 44.1 kHz", 1, 44100, false},
                         {"stereo WAV", 2, 48000, true}};
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        const std::string ingresso = cartella_.file("mix.wav");
        // At 2.5 seconds the chain's fade, which starts at 1.5 and lasts 1.0, runs in full.
        ScriviWavFloat(ingresso, caso.canali, caso.frequenza, Accordo(caso.canali, caso.frequenza, 2.5));
        const std::string atteso = CodificaDiFFmpeg(ingresso, kCatena, caso.wav, cartella_.file("ffmpeg.out"));
        // Without this, two empty files would pass as equal.
        ASSERT_FALSE(atteso.empty());
        ASSERT_EQ(CodificaInterna(ingresso, kCatena, caso.wav, cartella_.file("qui.out"), nullptr), 0);
        // Compared as a bool, since EXPECT_EQ would print the binary contents on a mismatch.
        EXPECT_TRUE(ContenutoFile(cartella_.file("qui.out")) == atteso);
    }
}

// What it cannot encode here it leaves to ffmpeg; a cancel stops it.
TEST_F(CodificaLavfTest, StepsAsideOrStops) {
    const std::string ingresso = cartella_.file("mix.wav");
    ScriviWavFloat(ingresso, 2, 48000, Accordo(2, 48000, 1.0));
    // A valid WAV in integer samples, where the other inputs hold floats.
    const std::string intero = cartella_.file("pcm16.wav");
    ScriviWavProva(intero, FormatoProva(1, 16), Sinusoide(440, 0.5, 48000, 4800, 2));
    struct Caso {
        const char* nome;
        std::string ingresso, catena, file;
    };
    // Each case has one thing wrong and the rest valid, so the -1 can be traced to its name.
    const Caso casi[] = {
        {"16-bit input", intero, kCatena, cartella_.file("a.mp3")},
        {"missing input", cartella_.file("manca.wav"), kCatena, cartella_.file("b.mp3")},
        {"unknown filter", ingresso, "nessunfiltro=1", cartella_.file("c.mp3")},
        {"unwritable file", ingresso, kCatena, cartella_.file("manca/d.mp3")},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(CodificaInterna(caso.ingresso, caso.catena, false, caso.file, nullptr), -1);
    }
    // Set before the call, so the encoder meets the cancel during its run. The code -2 differs
    // from -1, which lets a caller tell a cancel from a case to hand to ffmpeg.
    const std::atomic<bool> ferma{true};
    EXPECT_EQ(CodificaInterna(ingresso, kCatena, false, cartella_.file("fermo.mp3"), &ferma), -2);
}

}  // namespace
