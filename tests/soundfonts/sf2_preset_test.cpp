#include "soundfonts/sf2_preset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_temp.h"

namespace {

using Byte = std::vector<uint8_t>;

void AggiungiU32(Byte& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Byte Chunk(const std::string& id, const Byte& dati, uint32_t dimensioneDichiarata) {
    Byte b(id.begin(), id.end());
    AggiungiU32(b, dimensioneDichiarata);
    b.insert(b.end(), dati.begin(), dati.end());
    if (dati.size() % 2 == 1) b.push_back(0);
    return b;
}
Byte Chunk(const std::string& id, const Byte& dati) { return Chunk(id, dati, static_cast<uint32_t>(dati.size())); }

Byte Lista(const std::string& tipo, const std::vector<Byte>& figli) {
    Byte dati(tipo.begin(), tipo.end());
    for (const Byte& f : figli) dati.insert(dati.end(), f.begin(), f.end());
    return Chunk("LIST", dati);
}

Byte Riff(const std::string& id, const std::string& forma, const std::vector<Byte>& chunk) {
    Byte dati(forma.begin(), forma.end());
    for (const Byte& c : chunk) dati.insert(dati.end(), c.begin(), c.end());
    return Chunk(id, dati);
}

// One 38-byte preset header: name, preset number, bank, then bag index and three DWORDs.
Byte Record(uint16_t preset, uint16_t banco) {
    Byte r(38, 0);
    r[0] = 'P';
    r[20] = static_cast<uint8_t>(preset & 0xFF);
    r[21] = static_cast<uint8_t>(preset >> 8);
    r[22] = static_cast<uint8_t>(banco & 0xFF);
    r[23] = static_cast<uint8_t>(banco >> 8);
    return r;
}

// Presets given as {bank, program}; the terminal record (program 99 in bank 99) is added.
Byte Phdr(const std::vector<std::pair<uint16_t, uint16_t>>& preset) {
    Byte dati;
    for (const auto& [banco, programma] : preset) {
        const Byte r = Record(programma, banco);
        dati.insert(dati.end(), r.begin(), r.end());
    }
    const Byte fine = Record(99, 99);
    dati.insert(dati.end(), fine.begin(), fine.end());
    return Chunk("phdr", dati);
}

Byte SoundFont(const std::vector<std::pair<uint16_t, uint16_t>>& preset) {
    const Byte info = Lista("INFO", {Chunk("ifil", {2, 0, 1, 0}), Chunk("INAM", {'a', 'b', 'c'})});
    const Byte sdta = Lista("sdta", {});
    const Byte pdta = Lista("pdta", {Chunk("pbag", Byte(4, 0)), Phdr(preset)});
    return Riff("RIFF", "sfbk", {info, Chunk("junk", {1, 2, 3}), sdta, pdta});
}

class Sf2Preset : public ::testing::Test {
protected:
    std::string Scrivi(const Byte& b, const std::string& nome = "banco.sf2") {
        const std::string p = cartella_.file(nome);
        std::ofstream(p, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return p;
    }

    CartellaTest cartella_;
};

TEST_F(Sf2Preset, TreRecordTrovanoSoloIPresetElencati) {
    const std::string p = Scrivi(SoundFont({{0, 0}, {8, 5}}));
    EXPECT_EQ(Sf2HaPreset(p, 0, 0), 1);
    EXPECT_EQ(Sf2HaPreset(p, 8, 5), 1);
    EXPECT_EQ(Sf2HaPreset(p, 0, 5), 0);
    EXPECT_EQ(Sf2HaPreset(p, 99, 99), 0) << "the terminal record is no preset";
    int32_t banco = -7, programma = -7;
    EXPECT_FALSE(Sf2PresetUnico(p, banco, programma));
    EXPECT_EQ(banco, 0);
    EXPECT_EQ(programma, 0);
}

TEST_F(Sf2Preset, UnSoloPresetVaBenePerOgniRichiesta) {
    const std::string p = Scrivi(SoundFont({{128, 25}}));
    EXPECT_EQ(Sf2HaPreset(p, 0, 0), 1);
    EXPECT_EQ(Sf2HaPreset(p, 3, 77), 1);
    int32_t banco = 0, programma = 0;
    ASSERT_TRUE(Sf2PresetUnico(p, banco, programma));
    EXPECT_EQ(banco, 128);
    EXPECT_EQ(programma, 25);
}

TEST_F(Sf2Preset, SoloIlRecordTerminaleNonHaPreset) {
    const std::string p = Scrivi(SoundFont({}));
    EXPECT_EQ(Sf2HaPreset(p, 0, 0), 0);
    int32_t banco = 0, programma = 0;
    EXPECT_FALSE(Sf2PresetUnico(p, banco, programma));
}

TEST_F(Sf2Preset, FileCheNonSonoSoundFont) {
    const Byte pdta = Lista("pdta", {Phdr({{0, 0}})});
    const struct {
        const char* caso;
        Byte byte;
    } casi[] = {
        {"RIFX", Riff("RIFX", "sfbk", {pdta})},
        {"WAVE", Riff("RIFF", "WAVE", {pdta})},
        {"11 byte", Byte{'R', 'I', 'F', 'F', 4, 0, 0, 0, 's', 'f', 'b'}},
        {"senza pdta", Riff("RIFF", "sfbk", {Lista("INFO", {Chunk("ifil", {2, 0, 1, 0})})})},
        {"pdta senza phdr", Riff("RIFF", "sfbk", {Lista("pdta", {Chunk("pbag", Byte(4, 0))})})},
        {"vuoto", Byte{}},
    };
    for (const auto& c : casi) {
        const std::string p = Scrivi(c.byte);
        EXPECT_EQ(Sf2HaPreset(p, 0, 0), -1) << c.caso;
        int32_t banco = 0, programma = 0;
        EXPECT_FALSE(Sf2PresetUnico(p, banco, programma)) << c.caso;
    }
    int32_t banco = 0, programma = 0;
    EXPECT_EQ(Sf2HaPreset(cartella_.file("manca.sf2"), 0, 0), -1);
    EXPECT_FALSE(Sf2PresetUnico(cartella_.file("manca.sf2"), banco, programma));
    EXPECT_EQ(Sf2HaPreset(cartella_.percorso().string(), 0, 0), -1) << "a folder";
}

// Every cut of a valid file: the answer is -1 until the record asked for is complete.
TEST_F(Sf2Preset, FileTroncatoInOgniPunto) {
    const Byte intero = SoundFont({{0, 0}, {8, 5}});
    const size_t fineSecondoRecord = intero.size() - 38;
    for (size_t lunghezza = 0; lunghezza <= intero.size(); ++lunghezza) {
        const std::string p = Scrivi(Byte(intero.begin(), intero.begin() + static_cast<long>(lunghezza)));
        EXPECT_EQ(Sf2HaPreset(p, 8, 5), lunghezza >= fineSecondoRecord ? 1 : -1) << lunghezza;
        int32_t banco = 0, programma = 0;
        EXPECT_FALSE(Sf2PresetUnico(p, banco, programma)) << lunghezza;
    }
}

TEST_F(Sf2Preset, DimensioniBugiardeNonFannoLeggereOltreLaFine) {
    // A top-level chunk claiming 4 GiB: the walk steps past the end and finds nothing.
    Byte enorme = Riff("RIFF", "sfbk", {Chunk("junk", {1, 2, 3, 4}, 0xFFFFFFFFU), Lista("pdta", {Phdr({{0, 0}})})});
    EXPECT_EQ(Sf2HaPreset(Scrivi(enorme), 0, 0), -1);

    // A preset table claiming far more records than the file holds: only a record that is
    // really there can answer; looking further is a read error.
    Byte record;
    for (const auto& r : {Record(0, 0), Record(5, 8), Record(99, 99)}) record.insert(record.end(), r.begin(), r.end());
    const Byte lungo = Riff("RIFF", "sfbk", {Lista("pdta", {Chunk("phdr", record, 0xFFFFFF00U)})});
    const std::string p = Scrivi(lungo);
    EXPECT_EQ(Sf2HaPreset(p, 8, 5), 1);
    EXPECT_EQ(Sf2HaPreset(p, 1, 1), -1);
    int32_t banco = 0, programma = 0;
    EXPECT_FALSE(Sf2PresetUnico(p, banco, programma));

    // A single-preset table cut inside its first record.
    const Byte corto = Riff("RIFF", "sfbk", {Lista("pdta", {Chunk("phdr", Byte(20, 0), 76)})});
    EXPECT_FALSE(Sf2PresetUnico(Scrivi(corto), banco, programma));
}

TEST_F(Sf2Preset, SoundFontVero) {
    const std::string tim = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!std::filesystem::exists(tim)) GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    EXPECT_EQ(Sf2HaPreset(tim, 0, 0), 1) << "Acoustic Grand Piano";
    EXPECT_EQ(Sf2HaPreset(tim, 0, 40), 1) << "Violin";
    EXPECT_EQ(Sf2HaPreset(tim, 128, 0), 1) << "the standard drum kit";
    EXPECT_EQ(Sf2HaPreset(tim, 77, 3), 0);
    int32_t banco = 0, programma = 0;
    EXPECT_FALSE(Sf2PresetUnico(tim, banco, programma));
}

}  // namespace
