/*
 * Walks crafted WAV files chunk by chunk and decodes "fmt " payloads, comparing short text
 * descriptions with the expected ones. Each walk case runs twice, over bytes in memory and over
 * the same bytes written to disk. Prossimo moves the walk forward and fills a chunk record, which
 * Leggi then uses to fetch payload bytes. Once Prossimo has returned false, Interrotta tells a
 * header that could not be read from an ordinary end. The decoding cases need no walk: they cut or
 * extend a payload and pass it straight to DecodificaFmtWav.
 */
#include "platform/blocchi_wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_temp.h"
#include "support/wav_builder.h"

namespace {

using platform::TBlocchiWav;
using platform::TBloccoWav;
using platform::TFmtWav;
using platform::TFormaWav;
using Righe = std::vector<std::string>;

const TFormatoWavProva kFloat{3, 32, 2, 48000};
const TFormatoWavProva kS16{1, 16, 1, 44100};
const Bytes kDati = ChunkWav("data", Bytes(16, 0));

// A "data" chunk of n bytes whose 32-bit size field is 0xFFFFFFFF.
Bytes DatiCampoPieno(size_t n) { return ChunkWavConDimensione("data", Bytes(n, 0), 0xFFFFFFFF); }

Bytes NonWave() {
    Bytes b = FileRiff({ChunkFmt(kFloat)});
    // Bytes 8 to 11 hold the form type, after "RIFF" and the 4-byte size, so only that label
    // changes and the chunk layout stays valid.
    std::copy_n("AVI ", 4, b.begin() + 8);
    return b;
}

// Each chunk as "id@start:size", with "(present)" for one cut short.
Righe Descrivi(TBlocchiWav& blocchi) {
    // Prossimo is called until it returns false, so the walk is used up on return. A caller can
    // then ask Interrotta how it ended, but cannot describe the same walk again.
    Righe righe;
    TBloccoWav b;
    while (blocchi.Prossimo(b)) {
        std::string riga = b.Id + "@" + std::to_string(b.Inizio) + ":" + std::to_string(b.Dimensione);
        // Presenti counts what the file holds from the payload's start. A JUNK chunk with 8 bytes
        // of its own and a huge size also takes in the 24-byte fmt chunk behind it, hence
        // 4294967280(32).
        if (b.Troncato()) riga += "(" + std::to_string(b.Presenti) + ")";
        righe.push_back(riga);
    }
    return righe;
}

struct CasoBlocchi {
    const char* nome;
    Bytes byte;
    TFormaWav forma;
    Righe attesi;
};

// Positions are those of payloads: the 12-byte file header and the chunk's 8-byte header put the
// first at 20, and a 16-byte fmt there puts the next at 20 + 16 + 8 = 44. Odd sizes are padded, so
// a 3-byte LIST at 20 ends at 24 and the next payload is at 32. In an RF64 file a size field of
// 0xFFFFFFFF is looked up in a leading ds64 chunk; without a usable one the field stands as it is.
const CasoBlocchi kCasi[] = {
    {"FloatStereo", FileRiff({ChunkFmt(kFloat), kDati}), TFormaWav::Riff, {"fmt @20:16", "data@44:16"}},
    {"Pcm16Mono", FileRiff({ChunkFmt(kS16), ChunkWav("data", Bytes(6, 0))}), TFormaWav::Riff,
     {"fmt @20:16", "data@44:6"}},
    {"Extensible", FileRiff({ChunkFmt({1, 24, 2, 48000, true}), kDati}), TFormaWav::Riff,
     {"fmt @20:40", "data@68:16"}},
    {"ListBeforeFmtPaddedToEven", FileRiff({ChunkWav("LIST", {'a', 'b', 'c'}), ChunkFmt(kFloat), kDati}),
     TFormaWav::Riff, {"LIST@20:3", "fmt @32:16", "data@56:16"}},
    {"DataBeforeFmtAndTwice", FileRiff({kDati, ChunkFmt(kS16), kDati}), TFormaWav::Riff,
     {"data@20:16", "fmt @44:16", "data@68:16"}},
    {"NoDataChunk", FileRiff({ChunkFmt(kFloat)}), TFormaWav::Riff, {"fmt @20:16"}},
    {"HeaderOnly", FileRiff({}), TFormaWav::Riff, {}},
    {"Empty", {}, TFormaWav::Altro, {}},
    {"ShorterThanTheHeader", {'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'A', 'V'}, TFormaWav::Altro, {}},
    {"NotWaveStillWalks", NonWave(), TFormaWav::Altro, {"fmt @20:16"}},
    {"LastChunkCutShort", FileRiff({ChunkFmt(kFloat), ChunkWavConDimensione("data", Bytes(10, 0), 100)}),
     TFormaWav::Riff, {"fmt @20:16", "data@44:100(10)"}},
    {"OddLastChunkWithoutItsPad", [] { Bytes b = FileRiff({ChunkWav("LIST", {'a'})}); b.pop_back(); return b; }(),
     TFormaWav::Riff, {"LIST@20:1"}},
    {"TrailingBytesShorterThanAHeader",
     [] { Bytes b = FileRiff({ChunkFmt(kFloat)}); b.resize(b.size() + 7, 'x'); return b; }(), TFormaWav::Riff,
     {"fmt @20:16"}},
    {"HugeSizeInARiffFile", FileRiff({ChunkFmt(kFloat), DatiCampoPieno(8)}), TFormaWav::Riff,
     {"fmt @20:16", "data@44:4294967295(8)"}},
    {"HugeSizeEndsTheWalk",
     FileRiff({ChunkWavConDimensione("JUNK", Bytes(8, 0), 0xFFFFFFF0), ChunkFmt(kFloat)}), TFormaWav::Riff,
     {"JUNK@20:4294967280(32)"}},
    {"Rf64DataSizeFromDs64",
     FileRf64({ChunkWav("ds64", PayloadDs64(16)), ChunkFmt(kFloat), DatiCampoPieno(16), ChunkWav("LIST", {'z', 'z'})}),
     TFormaWav::Rf64, {"ds64@20:28", "fmt @56:16", "data@80:16", "LIST@104:2"}},
    {"Rf64DataPastFourGigabytes",
     FileRf64({ChunkWav("ds64", PayloadDs64(5'000'000'000)), ChunkFmt(kFloat), DatiCampoPieno(16)}),
     TFormaWav::Rf64, {"ds64@20:28", "fmt @56:16", "data@80:5000000000(16)"}},
    {"Rf64TableSizesOtherChunks",
     FileRf64({ChunkWav("ds64", PayloadDs64(4, {{"JUNK", 6}})), ChunkWavConDimensione("JUNK", Bytes(6, 0), 0xFFFFFFFF),
               ChunkFmt(kFloat), DatiCampoPieno(4)}),
     TFormaWav::Rf64, {"ds64@20:40", "JUNK@68:6", "fmt @82:16", "data@106:4"}},
    {"Rf64OnlyFullSizeFieldsLookAtDs64",
     FileRf64({ChunkWav("ds64", PayloadDs64(99)), ChunkFmt(kFloat), ChunkWav("data", Bytes(4, 0))}), TFormaWav::Rf64,
     {"ds64@20:28", "fmt @56:16", "data@80:4"}},
    {"Rf64Ds64SizesHeldBelowOverflow",
     FileRf64({ChunkWav("ds64", PayloadDs64(~uint64_t{0})), DatiCampoPieno(4)}), TFormaWav::Rf64,
     {"ds64@20:28", "data@56:4611686018427387904(4)"}},
    {"Rf64WithoutDs64KeepsTheField", FileRf64({ChunkFmt(kFloat), DatiCampoPieno(4)}), TFormaWav::Rf64,
     {"fmt @20:16", "data@44:4294967295(4)"}},
    {"Rf64Ds64NotFirstIsIgnored",
     FileRf64({ChunkFmt(kFloat), ChunkWav("ds64", PayloadDs64(4)), DatiCampoPieno(4)}), TFormaWav::Rf64,
     {"fmt @20:16", "ds64@44:28", "data@80:4294967295(4)"}},
    {"Rf64Ds64CutShortIsIgnored", FileRf64({ChunkWav("ds64", Bytes(20, 0)), DatiCampoPieno(4)}), TFormaWav::Rf64,
     {"ds64@20:20", "data@48:4294967295(4)"}},
    {"Ds64InARiffFileIsAnOrdinaryChunk", FileRiff({ChunkWav("ds64", PayloadDs64(4)), DatiCampoPieno(4)}),
     TFormaWav::Riff, {"ds64@20:28", "data@56:4294967295(4)"}},
};

class PercorsoBlocchiWav : public ::testing::TestWithParam<CasoBlocchi> {};

TEST_P(PercorsoBlocchiWav, InMemoryAndFromAFileWalkTheSame) {
    const CasoBlocchi& c = GetParam();
    TBlocchiWav inMemoria(c.byte);
    EXPECT_EQ(inMemoria.Forma(), c.forma);
    EXPECT_EQ(Descrivi(inMemoria), c.attesi);
    // The flag tells how a finished walk ended, so it is read after Descrivi. A payload cut short
    // or a few trailing bytes still count as a plain end.
    EXPECT_FALSE(inMemoria.Interrotta());

    CartellaTest dir;
    const std::string file = dir.file("prova.wav");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the walk below opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(c.byte.data()),
                                                static_cast<std::streamsize>(c.byte.size()));
    TBlocchiWav daFile(file);
    EXPECT_EQ(daFile.Forma(), c.forma);
    EXPECT_EQ(daFile.IdFile(), inMemoria.IdFile());
    EXPECT_EQ(daFile.TipoFile(), inMemoria.TipoFile());
    EXPECT_EQ(Descrivi(daFile), c.attesi);
}

INSTANTIATE_TEST_SUITE_P(CraftedHeaders, PercorsoBlocchiWav, ::testing::ValuesIn(kCasi),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST(BlocchiWavTesta, GivesTheFirstLettersAsTheFileHasThem) {
    const Bytes corto = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A'};
    const TBlocchiWav b(corto);
    EXPECT_EQ(b.IdFile(), "RIFF");
    EXPECT_EQ(b.TipoFile(), "WA");
    const TBlocchiWav tre(std::span(corto.data(), 3));
    EXPECT_EQ(tre.IdFile(), "RIF");
    EXPECT_EQ(tre.TipoFile(), "");
    EXPECT_EQ(tre.Forma(), TFormaWav::Altro);
}

// A missing file gives the same answers as one of zero bytes, with no exception and no
// interruption, so these calls alone do not tell the two apart.
TEST(BlocchiWavTesta, AFileThatCannotBeOpenedWalksAsEmpty) {
    CartellaTest dir;
    TBlocchiWav b(dir.file("manca.wav"));
    EXPECT_EQ(b.IdFile(), "");
    EXPECT_EQ(b.Forma(), TFormaWav::Altro);
    TBloccoWav blocco;
    EXPECT_FALSE(b.Prossimo(blocco));
    EXPECT_FALSE(b.Interrotta());
}

TEST(BlocchiWavLettura, ReadsThePayloadUpToWhatTheFileHolds) {
    const Bytes lista = ChunkWav("LIST", {'a', 'b', 'c'});
    const Bytes file = FileRiff({lista, ChunkWavConDimensione("data", {1, 2, 3, 4, 5}, 64)});
    TBlocchiWav blocchi(file);
    TBloccoWav b;
    uint8_t letti[8] = {};
    ASSERT_TRUE(blocchi.Prossimo(b));
    EXPECT_EQ(blocchi.Leggi(b, letti, 2), 2u);
    EXPECT_EQ(std::string(letti, letti + 2), "ab");
    // Three bytes after an earlier two-byte read show that Leggi starts at the payload's beginning
    // each time, not where the last call stopped.
    EXPECT_EQ(blocchi.Leggi(b, letti, sizeof letti), 3u) << "no more than the declared size";
    ASSERT_TRUE(blocchi.Prossimo(b));
    // The limits are 64 bytes declared, 8 in the buffer and 6 in the file; the smallest decides.
    EXPECT_EQ(blocchi.Leggi(b, letti, sizeof letti), 6u) << "the five bytes and the pad byte the file holds";
    EXPECT_EQ(letti[4], 5);
    EXPECT_FALSE(blocchi.Prossimo(b));
}

// The walk knows the size the file had when it began; a file that shrank since leaves a
// header unread, which the readers tell apart from a plain end.
TEST(BlocchiWavLettura, AHeaderTheFileNoLongerHoldsInterruptsTheWalk) {
    const Bytes file = FileRiff({ChunkFmt(kFloat)});
    const auto leggi = [&file](int64_t posizione, uint8_t* destinazione, size_t n) {
        // Clamping the start keeps the subtraction below from wrapping around when the position
        // lies past the end; the count is then 0.
        const size_t inizio = std::min(file.size(), static_cast<size_t>(posizione));
        const size_t quanti = std::min(n, file.size() - inizio);
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(inizio), quanti, destinazione);
        return quanti;
    };
    // The file has 12 + 8 + 16 = 36 bytes, but the walk is told 56. After fmt it expects room for
    // another header at 36, where the reader gives nothing. With the true size it would end
    // plainly.
    TBlocchiWav blocchi(leggi, static_cast<int64_t>(file.size()) + 20);
    EXPECT_EQ(Descrivi(blocchi), Righe{"fmt @20:16"});
    EXPECT_TRUE(blocchi.Interrotta());
    TBloccoWav b;
    EXPECT_FALSE(blocchi.Prossimo(b)) << "and stays ended";
}

// The payload of the "fmt " chunk of a format, cut to its first n bytes or followed by more.
Bytes PayloadFmt(const TFormatoWavProva& f) {
    const Bytes chunk = ChunkFmt(f);
    // The 8 bytes skipped are the chunk's id and size field. The payloads built here have 16 or 40
    // bytes, both even, so no pad byte slips in.
    return Bytes(chunk.begin() + 8, chunk.end());
}
Bytes Primi(Bytes b, size_t n) {
    b.resize(n);
    return b;
}
Bytes Con(Bytes b, const Bytes& coda) {
    b.insert(b.end(), coda.begin(), coda.end());
    return b;
}

const TFormatoWavProva kEstesoFloat{3, 32, 2, 48000, true};

// Puts the checked fields into one string, so a case is compared in one step. The ext, whole and
// guid parts appear only when their flags are set, so a flag set by mistake fails the case just as
// a missing one does.
std::string DescriviFmt(const Bytes& byte) {
    TFmtWav f;
    f.Canali = 99;  // whatever the caller's record held goes
    if (!platform::DecodificaFmtWav(byte, f)) {
        // A refused chunk must also leave the record cleared: a leftover such as the 99 above
        // changes the text and fails the case.
        const bool vuoto = f.Tag == 0 && f.Codice == 0 && f.Canali == 0 && f.Frequenza == 0 && f.Byte == 0;
        return vuoto ? "none" : "none, fields left";
    }
    std::string d = "tag " + std::to_string(f.Tag) + " code " + std::to_string(f.Codice) + " ch " +
                    std::to_string(f.Canali) + " rate " + std::to_string(f.Frequenza) + " align " +
                    std::to_string(f.ByteFrame) + " bits " + std::to_string(f.Bit) + " bytes " + std::to_string(f.Byte);
    if (f.Esteso()) d += " ext " + std::to_string(f.Estensione) + "/" + std::to_string(f.BitValidi);
    if (f.Esteso() && f.EstensioneIntera()) d += " whole";
    if (f.SottoformatoStandard) d += " guid";
    return d;
}

struct CasoFmt {
    const char* nome;
    Bytes byte;
    const char* atteso;
};

// The base fields take 16 bytes and the extension's size two more; with tag 65534 the code comes
// from bytes 24 and 25. Cut to 25 bytes the code stays 65534, at 26 it becomes 3. At 39 the GUID
// is one byte short, so neither whole nor guid appears. At 17 the extension's size is itself
// incomplete and reads as 0.
const CasoFmt kCasiFmt[] = {
    {"Pcm16Mono", PayloadFmt(kS16), "tag 1 code 1 ch 1 rate 44100 align 2 bits 16 bytes 16"},
    {"Float32Stereo", PayloadFmt(kFloat), "tag 3 code 3 ch 2 rate 48000 align 8 bits 32 bytes 16"},
    {"ExtensiblePcm24", PayloadFmt({1, 24, 2, 48000, true}),
     "tag 65534 code 1 ch 2 rate 48000 align 6 bits 24 bytes 40 ext 22/24 whole guid"},
    {"ExtensibleFloat32", PayloadFmt(kEstesoFloat),
     "tag 65534 code 3 ch 2 rate 48000 align 8 bits 32 bytes 40 ext 22/32 whole guid"},
    {"ExtensibleValidBitsBelowTheContainer", PayloadFmt({1, 32, 1, 44100, true, 24}),
     "tag 65534 code 1 ch 1 rate 44100 align 4 bits 32 bytes 40 ext 22/24 whole guid"},
    {"ExtensibleForeignGuid",
     [] {
         Bytes b = PayloadFmt(kEstesoFloat);
         // Byte 30 lies in the GUID, bytes 24 to 39, but past the two that hold the code. The code
         // therefore stays 3 while the GUID no longer matches the standard one.
         b[30] ^= 0xFF;
         return b;
     }(),
     "tag 65534 code 3 ch 2 rate 48000 align 8 bits 32 bytes 40 ext 22/32 whole"},
    {"ExtensibleLongerThanItsExtension", Con(PayloadFmt(kEstesoFloat), {7, 7}),
     "tag 65534 code 3 ch 2 rate 48000 align 8 bits 32 bytes 42 ext 22/32 whole guid"},
    {"ExtensibleCutBeforeItsCode", Primi(PayloadFmt(kEstesoFloat), 25),
     "tag 65534 code 65534 ch 2 rate 48000 align 8 bits 32 bytes 25 ext 22/32"},
    {"ExtensibleCutAfterItsCode", Primi(PayloadFmt(kEstesoFloat), 26),
     "tag 65534 code 3 ch 2 rate 48000 align 8 bits 32 bytes 26 ext 22/32"},
    {"ExtensibleCutInsideItsGuid", Primi(PayloadFmt(kEstesoFloat), 39),
     "tag 65534 code 3 ch 2 rate 48000 align 8 bits 32 bytes 39 ext 22/32"},
    {"ExtensibleCutInsideItsSize", Primi(PayloadFmt(kEstesoFloat), 17),
     "tag 65534 code 65534 ch 2 rate 48000 align 8 bits 32 bytes 17 ext 0/0"},
    {"PcmWithAnEmptyExtension", Con(PayloadFmt(kS16), {0, 0}), "tag 1 code 1 ch 1 rate 44100 align 2 bits 16 bytes 18"},
    {"PcmOddSize", Con(PayloadFmt(kS16), {5}), "tag 1 code 1 ch 1 rate 44100 align 2 bits 16 bytes 17"},
    // Only an extensible tag sends the code to byte 24.
    {"PcmWithExtensibleLookingBytes", Con(PayloadFmt(kS16), Bytes(PayloadFmt(kEstesoFloat).size() - 16, 3)),
     "tag 1 code 1 ch 1 rate 44100 align 2 bits 16 bytes 40"},
    {"ShortChunk", Primi(PayloadFmt(kFloat), 15), "none"},
    {"Empty", {}, "none"},
};

class DecodificaFmt : public ::testing::TestWithParam<CasoFmt> {};

TEST_P(DecodificaFmt, FieldsAsFarAsTheBytesReach) { EXPECT_EQ(DescriviFmt(GetParam().byte), GetParam().atteso); }

INSTANTIATE_TEST_SUITE_P(CraftedChunks, DecodificaFmt, ::testing::ValuesIn(kCasiFmt),
                         [](const auto& caso) { return std::string(caso.param.nome); });

}  // namespace
