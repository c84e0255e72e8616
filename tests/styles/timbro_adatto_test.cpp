// Whether a family bank suits the guitar or bass timbre a style forced: names, file kinds and
// the presets of SF2 files.
#include "styles/timbro_adatto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "soundfonts/sf2_prova.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

using namespace sf2prova;

// An SF2 file of the given presets, each over one sampled instrument.
std::string Banco(const CartellaTest& dir, const std::string& nome, const std::vector<std::pair<uint16_t, uint16_t>>& preset) {
    std::vector<Preset> p;
    for (const auto& [banco, programma] : preset)
        p.push_back({"P", banco, programma, {Zona{std::nullopt, uint16_t{0}, false}}});
    ScriviFile(dir.file(nome), Sf2(p, {Strumento{{Zona{std::nullopt, std::nullopt, true}}}}));
    return dir.file(nome);
}

TEST(SFAdattoAlTimbro, NomiEPresetPerProgramma) {
    CartellaTest dir;
    const std::vector<std::pair<uint16_t, uint16_t>> gm = {{0, 24}, {0, 25}, {0, 26}, {0, 32}};
    ScriviContenuto(dir.file("Nylon Guitar.sfz"), "<region> sample=a.wav\n");
    ScriviContenuto(dir.file("Strat Clean.sfz"), "<region> sample=a.wav\n");
    ScriviContenuto(dir.file("Basso Synth.sfz"), "<region> sample=a.wav\n");
    ScriviContenuto(dir.file("steel rock.sfz"), "<region> sample=a.wav\n");
    struct TCaso {
        std::string file;
        int32_t programma;
        bool adatto;
    };
    const std::vector<TCaso> casi = {
        {dir.file("Nylon Guitar.sfz"), 24, true},    // not an .sf2: the name fits
        {dir.file("Strat Clean.sfz"), 27, true},
        {dir.file("Strat Clean.sfz"), 25, false},    // strat and clean refuse an acoustic
        {dir.file("steel rock.sfz"), 25, false},     // a rejection word wins over a fitting one
        {dir.file("Basso Synth.sfz"), 32, false},
        {Banco(dir, "jazz box.sf2", {{0, 24}, {0, 26}}), 25, false},
        {Banco(dir, "jazz box.sf2", {{0, 24}, {0, 26}}), 26, true},
        {Banco(dir, "mix.sf2", gm), 32, true},       // several presets: bank 0 with the program
        {Banco(dir, "mix.sf2", gm), 27, false},
        {Banco(dir, "upright.sf2", {{0, 0}}), 32, true},   // one preset: the name decides
        {Banco(dir, "one.sf2", {{0, 32}}), 32, false},
        {dir.file("missing acoustic.sfz"), 24, false},
        {"", 24, false},
    };
    for (const TCaso& c : casi) EXPECT_EQ(SFAdattoAlTimbro(c.file, c.programma), c.adatto) << c.file << " " << c.programma;
}

TEST(SFAdattoAlTimbro, PresetProprioDiUnBancoAUnPreset) {
    CartellaTest dir;
    const std::string spazzole = Banco(dir, "brush.sf2", {{128, 40}});
    const std::string piano = Banco(dir, "piano.sf2", {{0, 0}});
    const std::string kit = Banco(dir, "kit.sf2", {{0, 0}, {128, 0}, {128, 40}});
    EXPECT_TRUE(Sf2HaPresetProprio(spazzole, 128, 40));
    EXPECT_FALSE(Sf2HaPresetProprio(piano, 128, 40));
    EXPECT_TRUE(Sf2HaPresetProprio(kit, 128, 40));
    EXPECT_FALSE(Sf2HaPresetProprio(kit, 128, 8));
}

}  // namespace
