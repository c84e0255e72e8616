#include "soundfonts/sf2_preset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "soundfonts/sf2_prova.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

using sf2prova::Bytes;
using sf2prova::Preset;
using sf2prova::Strumento;
using sf2prova::Zona;

// Presets given as {bank, program}, each over the one sampled instrument.
Bytes SoundFont(const std::vector<std::pair<uint16_t, uint16_t>>& preset) {
    std::vector<Preset> p;
    for (const auto& [banco, programma] : preset) p.push_back({"P", banco, programma, {Zona{{}, 0, false}}});
    return sf2prova::Sf2(p, {Strumento{{Zona{{}, {}, true}}}});
}

class Sf2Preset : public ::testing::Test {
protected:
    std::string Scrivi(const Bytes& b, const std::string& nome = "banco.sf2") {
        const std::string p = cartella_.file(nome);
        ScriviFile(p, b);
        return p;
    }

    CartellaTest cartella_;
};

TEST_F(Sf2Preset, TreRecordTrovanoSoloIPresetElencati) {
    const std::string p = Scrivi(SoundFont({{0, 0}, {8, 5}}));
    EXPECT_EQ(Sf2HaPreset(p, 0, 0), 1);
    EXPECT_EQ(Sf2HaPreset(p, 8, 5), 1);
    EXPECT_EQ(Sf2HaPreset(p, 0, 5), 0);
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

TEST_F(Sf2Preset, FileCheNonSonoSoundFont) {
    Bytes wave = SoundFont({{0, 0}});
    std::copy_n("WAVE", 4, wave.begin() + 8);
    Bytes troncato = SoundFont({{0, 0}, {8, 5}});
    troncato.resize(troncato.size() - 10);
    const struct {
        const char* caso;
        Bytes byte;
    } casi[] = {
        {"WAVE", wave},
        {"11 byte", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 's', 'f', 'b'}},
        {"solo il record terminale", SoundFont({})},
        {"troncato", troncato},
        {"vuoto", Bytes{}},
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

TEST_F(Sf2Preset, SoundFontVeri) {
    const std::string tim = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!std::filesystem::exists(tim)) GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    EXPECT_EQ(Sf2HaPreset(tim, 0, 0), 1) << "Acoustic Grand Piano";
    EXPECT_EQ(Sf2HaPreset(tim, 0, 40), 1) << "Violin";
    EXPECT_EQ(Sf2HaPreset(tim, 128, 0), 1) << "the standard drum kit";
    EXPECT_EQ(Sf2HaPreset(tim, 77, 3), 0);
    int32_t banco = 0, programma = 0;
    EXPECT_FALSE(Sf2PresetUnico(tim, banco, programma));
    // The Lite bank's sample list has an odd size and no pad byte before its preset data.
    for (const char* sf3 : {"/usr/share/sounds/sf3/MuseScore_General_Full.sf3",
                            "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3"}) {
        EXPECT_EQ(Sf2HaPreset(sf3, 0, 0), 1) << sf3;
        EXPECT_EQ(Sf2HaPreset(sf3, 128, 0), 1) << sf3;
        EXPECT_EQ(Sf2HaPreset(sf3, 77, 3), 0) << sf3;
    }
}

}  // namespace
