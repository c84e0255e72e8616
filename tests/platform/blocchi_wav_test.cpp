#include "platform/blocchi_wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_temp.h"
#include "support/wav_builder.h"

namespace {

using platform::TBloccoWav;
using platform::TBlocchiWav;
using platform::TFormaWav;
using Righe = std::vector<std::string>;

const TFormatoWavProva kFloat{3, 32, 2, 48000};
const TFormatoWavProva kS16{1, 16, 1, 44100};
const Bytes kDati = ChunkWav("data", Bytes(16, 0));

// A "data" chunk of n bytes whose 32-bit size field is 0xFFFFFFFF.
Bytes DatiCampoPieno(size_t n) { return ChunkWavConDimensione("data", Bytes(n, 0), 0xFFFFFFFF); }

Bytes NonWave() {
    Bytes b = FileRiff({ChunkFmt(kFloat)});
    std::copy_n("AVI ", 4, b.begin() + 8);
    return b;
}

// Each chunk as "id@start:size", with "(present)" for one cut short.
Righe Descrivi(TBlocchiWav& blocchi) {
    Righe righe;
    TBloccoWav b;
    while (blocchi.Prossimo(b)) {
        std::string riga = b.Id + "@" + std::to_string(b.Inizio) + ":" + std::to_string(b.Dimensione);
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
    EXPECT_FALSE(inMemoria.Interrotta());

    CartellaTest dir;
    const std::string file = dir.file("prova.wav");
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
    EXPECT_EQ(blocchi.Leggi(b, letti, sizeof letti), 3u) << "no more than the declared size";
    ASSERT_TRUE(blocchi.Prossimo(b));
    EXPECT_EQ(blocchi.Leggi(b, letti, sizeof letti), 6u) << "the five bytes and the pad byte the file holds";
    EXPECT_EQ(letti[4], 5);
    EXPECT_FALSE(blocchi.Prossimo(b));
}

// The walk knows the size the file had when it began; a file that shrank since leaves a
// header unread, which the readers tell apart from a plain end.
TEST(BlocchiWavLettura, AHeaderTheFileNoLongerHoldsInterruptsTheWalk) {
    const Bytes file = FileRiff({ChunkFmt(kFloat)});
    const auto leggi = [&file](int64_t posizione, uint8_t* destinazione, size_t n) {
        const size_t inizio = std::min(file.size(), static_cast<size_t>(posizione));
        const size_t quanti = std::min(n, file.size() - inizio);
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(inizio), quanti, destinazione);
        return quanti;
    };
    TBlocchiWav blocchi(leggi, static_cast<int64_t>(file.size()) + 20);
    EXPECT_EQ(Descrivi(blocchi), Righe{"fmt @20:16"});
    EXPECT_TRUE(blocchi.Interrotta());
    TBloccoWav b;
    EXPECT_FALSE(blocchi.Prossimo(b)) << "and stays ended";
}

}  // namespace
