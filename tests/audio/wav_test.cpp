/*
 * Checks the WAV reader TWav and the float writer TScrittoreWavFloat against files built byte by
 * byte in a temporary folder. Reading is tried over the supported formats, chunk orders and block
 * sizes, then with headers that must be refused by a precise message, with files cut at every
 * length and with damaged bytes. The writer is checked through its header, by reading its file
 * back, and by what is left on disk when it is not closed or the size is too large.
 */
#include "audio/wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <system_error>

#include "audio/wav_scrittura.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/wav_builder.h"

namespace {

// What the reader must say about a file: "" when it opens.
std::string EsitoApertura(const std::string& percorso) {
    // std::system_error derives from std::runtime_error, so a file that cannot be opened also
    // comes back as text here and does not throw.
    try {
        TWav wav(percorso);
        return "";
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

std::string EsitoBytes(const CartellaTest& dir, const Bytes& b) {
    const std::string p = dir.file("prova.wav");
    ScriviFile(p, b);
    return EsitoApertura(p);
}

// Values every supported format holds exactly: multiples of 2^-15 from -1 up, so each format
// must give back the very same doubles.
std::vector<double> CampioniEsatti(int64_t frame, uint16_t canali) {
    std::vector<double> v;
    for (int64_t j = 0; j < frame; ++j) {
        for (uint16_t c = 0; c < canali; ++c) {
            // The two primes scatter the values over the 16-bit range. For j = 1 and c = 0: 7919 -
            // 32768 = -24849, which gives about -0.758. The result stays from -1 up to just below
            // 1.
            const int64_t k = ((j * 7919 + c * 104729) % 65536) - 32768;
            v.push_back(static_cast<double>(k) / 32768.0);
        }
    }
    // Needs at least one frame and one channel; with none the vector is empty and this write is
    // out of bounds.
    v[0] = -1.0;
    return v;
}

struct CasoFormato {
    const char* nome;
    TFormatoWavProva formato;
};

class FormatiLetti : public ::testing::TestWithParam<CasoFormato> {};

TEST_P(FormatiLetti, GivesBackTheWrittenSamplesInAnyBlockSize) {
    const TFormatoWavProva f = GetParam().formato;
    CartellaTest dir;
    const std::string p = dir.file("formato.wav");
    const int64_t frame = 1001;
    const std::vector<double> attesi = CampioniEsatti(frame, f.Canali);
    ScriviWavProva(p, f, attesi);

    TWav wav(p);
    EXPECT_EQ(wav.Canali(), f.Canali);
    EXPECT_EQ(wav.Frequenza(), f.Frequenza);
    EXPECT_EQ(wav.BitCampione(), f.Bit);
    EXPECT_EQ(wav.Formato(), f.Formato);
    // The size of one frame over all channels: 24 bits on 6 channels make 18 bytes.
    EXPECT_EQ(wav.BloccoByte(), f.Canali * f.Bit / 8);
    EXPECT_EQ(wav.NumFrame(), frame);
    EXPECT_EQ(wav.ByteDati(), frame * wav.BloccoByte());

    // Blocks of 7 frames do not divide the file: the last one is short.
    std::vector<double> letti;
    TPunteSerie blocco;
    int32_t n = 0;
    while ((n = wav.Leggi(7, blocco)) > 0) {
        ASSERT_EQ(blocco.size(), static_cast<size_t>(n) * f.Canali);
        letti.insert(letti.end(), blocco.begin(), blocco.end());
    }
    // The read that returns 0 also empties the block, so a caller cannot take the previous samples
    // for new ones.
    EXPECT_TRUE(blocco.empty());
    EXPECT_EQ(letti, attesi);

    // The reader is at the end of the data here; rewinding must make the first frames available
    // again without reopening the file.
    wav.Riavvolgi();
    ASSERT_EQ(wav.Leggi(2, blocco), 2);
    EXPECT_EQ(blocco, std::vector<double>(attesi.begin(), attesi.begin() + 2 * f.Canali));
}

// The names become part of the test names, so they must be unique and made of letters and digits
// only.
const CasoFormato kFormati[] = {
    {"Pcm16Mono8000", FormatoProva(1, 16, 1, 8000)},
    {"Pcm16Stereo44100", FormatoProva(1, 16, 2, 44100)},
    {"Pcm24Stereo48000", FormatoProva(1, 24, 2, 48000)},
    {"Pcm24Canali6", FormatoProva(1, 24, 6, 96000)},
    {"Pcm32Stereo", FormatoProva(1, 32, 2, 48000)},
    {"Pcm32Canali8", FormatoProva(1, 32, 8, 192000)},
    {"FloatMono", FormatoProva(3, 32, 1, 22050)},
    {"FloatStereo", FormatoProva(3, 32, 2, 48000)},
    {"FloatCanali8", FormatoProva(3, 32, 8, 192000)},
    {"EstesoPcm16", FormatoProva(1, 16, 2, 44100, true)},
    {"EstesoPcm24Canali6", FormatoProva(1, 24, 6, 48000, true)},
    {"EstesoPcm32", FormatoProva(1, 32, 4, 32000, true)},
    {"EstesoFloatStereo", FormatoProva(3, 32, 2, 48000, true)},
    {"EstesoFloatCanali8", FormatoProva(3, 32, 8, 8000, true)},
};

INSTANTIATE_TEST_SUITE_P(Wav, FormatiLetti, ::testing::ValuesIn(kFormati),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST(Wav, DecodesTheExtremesOfEachSampleFormat) {
    CartellaTest dir;
    struct Caso {
        TFormatoWavProva formato;
        Bytes dati;
        std::vector<double> attesi;
    };
    // Bytes are little-endian two's complement: 00 00 80 in 24 bits is -8388608, divided by
    // 8388608 gives -1. The positive extreme is one step short of 1. The float 0.1 is expected as
    // the nearest 32-bit value, since that is what the file can hold.
    const Caso casi[] = {
        {FormatoProva(1, 16, 1, 8000), {0xFF, 0x7F, 0x00, 0x80, 0x01, 0x00}, {32767.0 / 32768.0, -1.0, 1.0 / 32768.0}},
        {FormatoProva(1, 24, 1, 8000), {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF},
         {-1.0, 8388607.0 / 8388608.0, std::ldexp(1.0, -23), -std::ldexp(1.0, -23)}},
        // Integers are scaled in single precision: 2^31 - 1 rounds to 2^31 and reads as 1.
        {FormatoProva(1, 32, 1, 8000), {0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x01, 0x00, 0x00},
         {-1.0, 1.0, std::ldexp(1.0, -23)}},
        {FormatoProva(3, 32, 1, 8000), CodificaCampioni(FormatoProva(3, 32, 1, 8000), {0.1, -2.5}),
         {static_cast<double>(0.1f), -2.5}},
    };
    for (const Caso& c : casi) {
        const std::string p = dir.file("estremi.wav");
        ScriviFile(p, FileRiff({ChunkFmt(c.formato), ChunkWav("data", c.dati)}));
        EXPECT_EQ(LeggiTuttiCampioni(p), c.attesi) << c.formato.Bit << " bit";
    }
}

TEST(Wav, AcceptsChunksInAnyOrderAndSkipsOddSizedOnes) {
    CartellaTest dir;
    const TFormatoWavProva f = FormatoProva(1, 16, 2, 44100);
    const std::vector<double> campioni = {0.5, -0.5, 0.25, -0.25};
    const Bytes dati = ChunkWav("data", CodificaCampioni(f, campioni));
    const Bytes lista = ChunkWav("LIST", {'I', 'N', 'F', 'O', 'x'});  // 5 bytes and a pad byte
    const std::string p = dir.file("ordine.wav");

    // The data comes before its format, so the reader cannot interpret the samples until it has
    // gone through the chunks. The pad byte after LIST must be skipped too, or the next chunk
    // would be looked for one byte early.
    ScriviFile(p, FileRiff({dati, lista, ChunkFmt(f)}));
    EXPECT_EQ(LeggiTuttiCampioni(p), campioni);
    ScriviFile(p, FileRiff({ChunkFmt(f), lista, dati}));
    EXPECT_EQ(LeggiTuttiCampioni(p), campioni);

    // Only the first "data" chunk counts; the last "fmt " does.
    const Bytes secondi = ChunkWav("data", CodificaCampioni(f, {0.125, 0.125}));
    // The chunk has 8 bytes. The last format, 16-bit stereo, makes 2 frames of them; the first
    // one, mono, would make 4.
    ScriviFile(p, FileRiff({ChunkFmt(FormatoProva(1, 16, 1, 8000)), dati, secondi, ChunkFmt(f)}));
    TWav wav(p);
    EXPECT_EQ(wav.Canali(), 2);
    EXPECT_EQ(wav.NumFrame(), 2);
}

TEST(Wav, RefusesWhatItCannotRead) {
    CartellaTest dir;
    const TFormatoWavProva stereo = FormatoProva(1, 16, 2, 44100);
    const Bytes dati = ChunkWav("data", CodificaCampioni(stereo, {0.5, 0.5}));
    auto conFormato = [&](const TFormatoWavProva& f) {
        // Two frames of zeros sized for the format under test, so the data length fits and the
        // format alone decides the outcome.
        return FileRiff({ChunkFmt(f), ChunkWav("data", Bytes(f.Canali * (f.Bit / 8) * 2, 0))});
    };
    TFormatoWavProva venti = FormatoProva(1, 24, 2, 48000, true);
    // Samples of 20 valid bits in a 24-bit container.
    venti.BitValidi = 20;
    Bytes guidIgnota = conFormato(FormatoProva(3, 32, 2, 48000, true));
    // The format body starts at byte 20, after the 12 bytes of the RIFF header and the 8 of the
    // chunk header. The 16-byte identifier begins 24 bytes into it.
    guidIgnota[20 + 24 + 15] ^= 0xFF;  // last byte of the sub-format identifier
    Bytes estensioneCorta = conFormato(FormatoProva(1, 16, 2, 48000, true));
    // The length of the extension, which must be at least 22 for the extensible format.
    estensioneCorta[20 + 16] = 21;
    Bytes fmt18 = ChunkFmt(FormatoProva(1, 16, 2, 48000));
    // This is a bare chunk, so its size is at byte 4 and its format tag at byte 8. The two bytes
    // added at the end bring the body from 16 to the declared 18.
    fmt18[4] = 18;
    fmt18[8] = 0xFE;  // the extensible tag in an 18-byte chunk
    fmt18[9] = 0xFF;
    fmt18.insert(fmt18.end(), {0, 0});
    Bytes rifx = WavProva(stereo, {0.5, 0.5});
    rifx[3] = 'X';

    struct Caso {
        const char* nome;
        Bytes file;
        const char* messaggio;
    };
    // The accepted rates are pinned from both sides: 7999 and 192001 are refused, 8000 and 192000
    // open. The cut data chunk declares 8 bytes and has 4; the one with 6 bytes does not hold
    // whole 4-byte frames. The last row declares 2 bytes a frame where 16-bit stereo needs 4.
    const Caso casi[] = {
        {"vuoto", {}, "WAV RIFF richiesto"},
        {"RIFX", rifx, "WAV RIFF richiesto"},
        {"non WAVE", [] { Bytes b = FileRiff({}); b[8] = 'A'; return b; }(), "WAV RIFF richiesto"},
        {"data oltre la fine", FileRiff({ChunkFmt(stereo), ChunkWavConDimensione("data", {0, 0, 0, 0}, 8)}),
         "WAV troncato"},
        {"fmt di 14 byte", FileRiff({ChunkWav("fmt ", Bytes(14, 0)), dati}), "fmt WAV incompleto"},
        {"esteso di 18 byte", FileRiff({fmt18, dati}), "fmt esteso incompleto"},
        {"esteso con 20 bit validi", conFormato(venti), "WAV esteso non supportato"},
        {"sottoformato ignoto", guidIgnota, "WAV esteso non supportato"},
        {"estensione corta", estensioneCorta, "WAV esteso non supportato"},
        {"senza data", FileRiff({ChunkFmt(stereo)}), "Formato WAV non supportato"},
        {"senza fmt", FileRiff({dati}), "Formato WAV non supportato"},
        {"data non multiplo del frame", FileRiff({ChunkFmt(stereo), ChunkWav("data", {0, 0, 0, 0, 0, 0})}),
         "Formato WAV non supportato"},
        {"8 bit", conFormato(FormatoProva(1, 8, 1, 8000)), "Formato WAV non supportato"},
        {"float 64 bit", conFormato(FormatoProva(3, 64, 1, 8000)), "Formato WAV non supportato"},
        {"float 16 bit", conFormato(FormatoProva(3, 16, 1, 8000)), "Formato WAV non supportato"},
        {"mu-law", conFormato(FormatoProva(7, 16, 1, 8000)), "Formato WAV non supportato"},
        {"9 canali", conFormato(FormatoProva(1, 16, 9, 8000)), "Formato WAV non supportato"},
        {"0 canali", conFormato(FormatoProva(1, 16, 0, 8000)), "Formato WAV non supportato"},
        {"7999 Hz", conFormato(FormatoProva(1, 16, 1, 7999)), "Formato WAV non supportato"},
        {"192001 Hz", conFormato(FormatoProva(1, 16, 1, 192001)), "Formato WAV non supportato"},
        {"8000 Hz", conFormato(FormatoProva(1, 16, 1, 8000)), ""},
        {"192000 Hz", conFormato(FormatoProva(1, 16, 1, 192000)), ""},
        {"blocco diverso", [&] { Bytes b = WavProva(stereo, {0.5, 0.5}); b[32] = 2; return b; }(),
         "Formato WAV non supportato"},
    };
    for (const Caso& c : casi) EXPECT_EQ(EsitoBytes(dir, c.file), c.messaggio) << c.nome;
}

TEST(Wav, AMissingFileIsAFileError) {
    CartellaTest dir;
    // A separate type lets callers tell a file that cannot be opened from one with bad contents,
    // which gives a plain runtime_error.
    EXPECT_THROW(TWav wav(dir.file("assente.wav")), std::system_error);
}

TEST(Wav, EveryCutOfAValidFileIsRefusedCleanly) {
    CartellaTest dir;
    // The messages about an incomplete format chunk are not expected: a cut inside that chunk
    // makes its declared size run past the end, which is reported as truncation.
    const std::set<std::string> attesi = {"WAV RIFF richiesto", "WAV troncato", "Formato WAV non supportato"};
    const Bytes lista = ChunkWav("LIST", Bytes(9, 'x'));
    for (const bool esteso : {false, true}) {
        const TFormatoWavProva f = FormatoProva(esteso ? 3 : 1, esteso ? 32 : 24, 2, 48000, esteso);
        const Bytes intero = FileRiff({lista, ChunkFmt(f), ChunkWav("data", CodificaCampioni(f, Costante(0.5, 5, 2)))});
        ASSERT_EQ(EsitoBytes(dir, intero), "");
        // Starts from the empty file and stops one byte short of the whole, which was accepted
        // just above.
        for (size_t n = 0; n < intero.size(); ++n) {
            const std::string esito = EsitoBytes(dir, Bytes(intero.begin(), intero.begin() + static_cast<long>(n)));
            EXPECT_TRUE(attesi.count(esito) == 1) << n << " bytes: '" << esito << "'";
        }
    }
}

TEST(Wav, CorruptedHeaderBytesNeverCrashTheReader) {
    CartellaTest dir;
    const TFormatoWavProva f = FormatoProva(3, 32, 2, 48000, true);
    const Bytes intero = WavProva(f, Sinusoide(440.0, 0.5, 48000, 64, 2));
    const std::string p = dir.file("guasto.wav");
    // A fixed start and wrapping 32-bit arithmetic give the same 400 damaged files on every run,
    // so a failure can be repeated.
    uint32_t stato = 12345;
    for (int prova = 0; prova < 400; ++prova) {
        Bytes b = intero;
        for (int k = 0; k < 3; ++k) {
            stato = stato * 1664525u + 1013904223u;
            // Only the first 80 bytes are touched, where the headers are; the 64 stereo frames
            // alone take 512 bytes, so the index stays inside the file. Position and new value
            // come from different bits of the state.
            b[(stato >> 8) % 80] = static_cast<uint8_t>(stato >> 24);
        }
        ScriviFile(p, b);
        try {
            // Reading is inside the try as well, because damage can leave a header that opens but
            // samples that are not finite.
            TWav wav(p);
            TPunteSerie blocco;
            int64_t frame = 0;
            int32_t n = 0;
            while ((n = wav.Leggi(1000, blocco)) > 0) frame += n;
            EXPECT_EQ(frame, wav.NumFrame());
        } catch (const std::runtime_error&) {
            // A refusal is a correct answer; only a crash or a wrong count is a fault.
        }
    }
}

TEST(Wav, ANonFiniteFloatSampleStopsTheRead) {
    CartellaTest dir;
    const std::string p = dir.file("nan.wav");
    for (double guasto : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        ScriviWavFloat(p, 1, 8000, {0.5, guasto});
        TWav wav(p);
        TPunteSerie blocco;
        try {
            // The first sample is good, yet the whole call throws: no partial block is reported.
            wav.Leggi(10, blocco);
            ADD_FAILURE() << "read went through";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Campione WAV non finito");
        }
    }
}

TEST(Wav, AskingForMoreFramesThanLeftGivesWhatIsLeft) {
    CartellaTest dir;
    const std::string p = dir.file("resto.wav");
    ScriviWavProva(p, FormatoProva(1, 16, 2, 48000), Costante(0.25, 1000, 2));
    TWav wav(p);
    TPunteSerie blocco;
    // The count returned is the number of frames, the block holds samples: 1000 stereo frames are
    // 2000 values.
    EXPECT_EQ(wav.Leggi(4800, blocco), 1000);
    EXPECT_EQ(blocco.size(), 2000u);
    EXPECT_EQ(wav.Leggi(4800, blocco), 0);
    EXPECT_TRUE(blocco.empty());
    // A negative request counts as nothing to read, not as an error.
    EXPECT_EQ(wav.Leggi(-5, blocco), 0);
}

TEST(WavFloat, HeaderHasTheFixedLayout) {
    // The last argument is the size of the data in bytes. The RIFF size is 36 more, 836 or 0x344,
    // and the byte rate is 48000 x 8 = 384000, or 0x05DC00.
    const auto h = IntestazioneWavFloat(2, 48000, 800);
    const Bytes attesi = {'R', 'I', 'F', 'F', 0x44, 0x03, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                          16, 0, 0, 0, 3, 0, 2, 0, 0x80, 0xBB, 0, 0, 0x00, 0xDC, 0x05, 0,
                          8, 0, 32, 0, 'd', 'a', 't', 'a', 0x20, 0x03, 0, 0};
    EXPECT_EQ(Bytes(h.begin(), h.end()), attesi);
}

TEST(WavFloat, WrittenFileReadsBackBitForBit) {
    CartellaTest dir;
    const std::string p = dir.file("scritto.wav");
    // Values beyond 1 and close to 0 are included because the writer must neither clip nor round.
    const std::vector<float> campioni = {0.1f, -0.2f, 1.5f, -1e-30f, 0.0f, 0.75f};
    {
        // The inner block ends the writer's life before the file is measured and read. Chiudi has
        // to come first, since a writer destroyed without it removes its file.
        TScrittoreWavFloat w(p, 3, 96000, 2);
        w.Scrivi(std::span(campioni).first(3));
        w.Scrivi(std::span(campioni).subspan(3));
        w.Chiudi();
    }
    // The 44-byte header and 2 frames of 3 channels at 4 bytes a sample.
    EXPECT_EQ(std::filesystem::file_size(p), 44u + 24u);
    TWav wav(p);
    EXPECT_EQ(wav.Formato(), 3);
    EXPECT_EQ(wav.Canali(), 3);
    EXPECT_EQ(wav.Frequenza(), 96000u);
    EXPECT_EQ(LeggiTuttiCampioni(p), std::vector<double>(campioni.begin(), campioni.end()));
}

TEST(WavFloat, LeavesNoFileWhenNotClosedOrTooLarge) {
    CartellaTest dir;
    const std::string p = dir.file("parziale.wav");
    { TScrittoreWavFloat w(p, 2, 48000, 10); }
    EXPECT_FALSE(std::filesystem::exists(p));

    const int64_t limite = kMaxByteDatiWavFloat / 8;  // stereo float: 8 bytes a frame
    // The size is judged from the frame count given to the constructor, before a sample is
    // written, so the limit can be tested without filling a disk.
    EXPECT_NO_THROW({ TScrittoreWavFloat w(p, 2, 48000, limite); });
    try {
        TScrittoreWavFloat w(p, 2, 48000, limite + 1);
        ADD_FAILURE() << "a RIFF size past 32 bits was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "WAV oltre limite RIFF");
    }
    EXPECT_FALSE(std::filesystem::exists(p));
    EXPECT_THROW(TScrittoreWavFloat(dir.file("manca/x.wav"), 1, 8000, 1), std::system_error);
}

}  // namespace
