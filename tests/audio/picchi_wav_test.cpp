/*
 * Builds WAV files in memory, saves them in a temporary folder and checks the peak read back from
 * them. The first test runs a table of sample formats and odd or damaged headers, and the second
 * uses files too long for a single block. Both also ask PiccoWavOltre about thresholds around the
 * known peak, since its early stop must agree with the full measurement. Those threshold checks
 * read the file that was just measured, so they have to come before the next one is written under
 * the same name.
 */
#include "audio/picchi_wav.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/wav_builder.h"

namespace {

double PiccoDi(const CartellaTest& dir, const Bytes& b) {
    const std::string p = dir.file("picco.wav");
    ScriviFile(p, b);
    return MisuraPiccoWav(p);
}

TEST(MisuraPiccoWav, FindsTheLargestSampleOfEveryDepth) {
    CartellaTest dir;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Three bytes are an odd length. RIFF pads chunks to an even size, so a reader that forgets
    // the pad byte would look for the next chunk one byte too early.
    const Bytes lista = ChunkWav("LIST", {'a', 'b', 'c'});
    struct Caso {
        const char* nome;
        Bytes file;
        double atteso;
    };
    // Full scale is 32768 at 16 bits, so -32768 reads as exactly 1.0. In the float case NaN and
    // 2000000 are skipped while 999999 still counts. Without a fmt chunk the data is taken as
    // 16-bit, and a declared size of 1000 bytes is cut to the 40 present. The RF64 data size of
    // 0xFFFFFFFF defers to ds64: 20 samples of 2 bytes make 40. Formats that are not measured,
    // such as 8-bit, give 0.0.
    const Caso casi[] = {
        {"16 bit, solo -32768", WavProva(FormatoProva(1, 16), {0.0, 0.0, -1.0, 0.0}), 1.0},
        {"16 bit", WavProva(FormatoProva(1, 16), {0.25, -0.5, 0.125, 0.0}), 0.5},
        {"24 bit", WavProva(FormatoProva(1, 24), {0.25, -0.75, 0.125, 0.0}), 0.75},
        {"32 bit intero", WavProva(FormatoProva(1, 32), {0.25, -0.375, 0.125, 0.0}), 0.375},
        {"float con NaN e 2e6", WavProva(FormatoProva(3, 32), {nan, 2000000.0, -0.75, 999999.0}), 999999.0},
        {"float esteso", WavProva(FormatoProva(3, 32, 2, 48000, true), {0.5, -1.5, 0.0, 0.0}), 1.5},
        {"data dopo un chunk dispari", FileRiff({ChunkFmt(FormatoProva(1, 16)), lista,
                                                 ChunkWav("data", CodificaCampioni(FormatoProva(1, 16), {0.5, 0.25}))}),
         0.5},
        {"senza fmt: 16 bit", FileRiff({ChunkWav("data", CodificaCampioni(FormatoProva(1, 16), Costante(0.25, 20)))}),
         0.25},
        {"data oltre la fine",
         FileRiff({ChunkFmt(FormatoProva(1, 16)),
                   ChunkWavConDimensione("data", CodificaCampioni(FormatoProva(1, 16), Costante(0.5, 20)), 1000)}),
         0.5},
        // The chunk after the data must not be read as samples.
        {"RF64: data size from ds64",
         FileRf64({ChunkWav("ds64", PayloadDs64(40)), ChunkFmt(FormatoProva(1, 16)),
                   ChunkWavConDimensione("data", CodificaCampioni(FormatoProva(1, 16), Costante(0.5, 20)), 0xFFFFFFFF),
                   ChunkWav("LIST", Bytes(40, 0x7F))}),
         0.5},
        {"8 bit", WavProva(FormatoProva(1, 8), Costante(0.5, 64)), 0.0},
        {"senza data", FileRiff({ChunkFmt(FormatoProva(1, 16)), ChunkWav("LIST", Bytes(40, 0x7F))}), 0.0},
        {"non RIFF", [] { Bytes b = WavProva(FormatoProva(1, 16), Costante(0.5, 20)); b[8] = 'X'; return b; }(), 0.0},
        // Only R and W are looked at: a big-endian RIFX header is read as little-endian data.
        {"RIFX", [] { Bytes b = WavProva(FormatoProva(1, 16), Costante(0.5, 20)); b[3] = 'X'; return b; }(), 0.5},
    };
    // The comparison is strict: a threshold equal to the peak is not exceeded, and a peak of 0.0
    // exceeds none of the four.
    for (const Caso& c : casi) {
        EXPECT_DOUBLE_EQ(PiccoDi(dir, c.file), c.atteso) << c.nome;
        // The answer that stops at the first sample over the threshold agrees with the peak.
        for (const double soglia : {0.0, c.atteso * 0.999, c.atteso, 0.0001})
            EXPECT_EQ(PiccoWavOltre(dir.file("picco.wav"), soglia), c.atteso > soglia) << c.nome << " " << soglia;
    }

    Bytes corto = WavProva(FormatoProva(1, 16), Costante(0.5, 20));
    // One byte short of the 44 that a plain header takes. Like the absent file below, it gives 0.0
    // and no error, so a caller cannot tell it from silence.
    corto.resize(43);
    EXPECT_EQ(PiccoDi(dir, corto), 0.0);
    EXPECT_EQ(MisuraPiccoWav(dir.file("assente.wav")), 0.0);
}

TEST(MisuraPiccoWav, StreamsFilesLongerThanItsBlocks) {
    CartellaTest dir;
    for (uint16_t bit : {16, 24, 32}) {
        // Mono, with an odd number of samples: 600002 bytes at 16 bits, 900003 at 24 and 1200004
        // at 32.
        std::vector<double> s = Costante(0.125, 300001);
        s.back() = -0.625;  // the peak sits in the last, partial block
        const std::string p = dir.file("lungo.wav");
        ScriviWavProva(p, FormatoProva(1, bit, 1), s);
        EXPECT_DOUBLE_EQ(MisuraPiccoWav(p), 0.625) << bit;
        // Only the very last sample exceeds 0.5, the others being 0.125, so the search has to
        // reach the end of the file before it can answer yes.
        EXPECT_TRUE(PiccoWavOltre(p, 0.5)) << bit;
        EXPECT_FALSE(PiccoWavOltre(p, 0.625)) << bit;
    }
}

}  // namespace
