#include "soundfonts/tempo_voci_sf2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "soundfonts/info_sf2.h"
#include "soundfonts/sf2_prova.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

using sf2prova::Campione;
using sf2prova::Campioni;

constexpr uint16_t kCiclo = 1;
constexpr uint16_t kUnaVolta = 0;

uint16_t Da(uint8_t basso, uint8_t alto) { return static_cast<uint16_t>(basso | (alto << 8)); }
uint16_t Tc(int16_t timecents) { return static_cast<uint16_t>(timecents); }

// Preset 0:5 (its zone adds 1200 timecents, a doubling, to every release) over an instrument
// whose global zone gives a 1 s release and a looping sample to the zones after it: keys 0-59
// (those defaults), keys 50-127 played once (a sample of 0.1 s, the shortest release), and
// velocities from 100 with a 0.5 s release of its own. Preset 0:6 plays an instrument of one
// zone with the standard's defaults: a sample played once, the shortest release.
std::string Banco(const CartellaTest& dir) {
    const std::vector<sf2prova::PresetGeneratori> preset = {
        {"Cinque", 0, 5, {{{kOpRilascio, Tc(1200)}, {kOpStrumento, 0}}}},
        {"Sei", 0, 6, {{{kOpStrumento, 1}}}}};
    const std::vector<std::vector<sf2prova::Generatori>> strumenti = {
        {{{kOpRilascio, Tc(0)}, {kOpModiCampione, kCiclo}},
         {{kOpTasti, Da(0, 59)}, {kOpCampione, 0}},
         {{kOpTasti, Da(50, 127)}, {kOpModiCampione, kUnaVolta}, {kOpRilascio, Tc(-12000)}, {kOpCampione, 1}},
         {{kOpVelocita, Da(100, 127)}, {kOpRilascio, Tc(-1200)}, {kOpCampione, 0}}},
        {{{kOpCampione, 0}}}};
    Campioni campioni;
    campioni.Header = {Campione{0, 8, 48000, 0}, Campione{0, 4800, 48000, 0}};
    const std::string percorso = dir.file("banco.sf2");
    ScriviFile(percorso, sf2prova::Sf2Generatori(preset, strumenti, campioni));
    return percorso;
}

// Each note sounds in every zone that holds its key and velocity, held time plus release for
// a loop (global defaults and the preset's added release included), at most the sample's
// length for a sample played once.
TEST(TempoVociSF2, VoicesSoundWhileHeldThenThroughTheirRelease) {
    CartellaTest dir;
    const std::string banco = Banco(dir);
    const double minimo = std::exp2((-12000 + 1200) / 1200.0);  // the shortest release, doubled
    struct Caso {
        const char* nome;
        TNotaTenuta nota;
        double attesi;
    };
    const Caso casi[] = {
        {"a low key: the looping zone alone", {40, 64, 2.0}, 2.0 + 2.0},
        {"keys 50-59: the loop and the sample played once", {55, 64, 2.0}, 2.0 + 2.0 + 0.1},
        {"a high loud key: the short sample and the loud zone", {70, 110, 0.5}, 0.1 + 0.5 + 1.0},
        {"a short note: the sample played once stops with the release", {80, 64, 0.01}, 0.01 + minimo},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_NEAR(SecondiVociSF2(banco, 0, 5, {c.nota}), c.attesi, 1e-9);
    }
    std::vector<TNotaTenuta> tutte;
    double somma = 0.0;
    for (const Caso& c : casi) {
        tutte.push_back(c.nota);
        somma += c.attesi;
    }
    EXPECT_NEAR(SecondiVociSF2(banco, 0, 5, tutte), somma, 1e-9);
    EXPECT_NEAR(SecondiVociSF2(banco, 0, 6, {{40, 64, 2.0}}), 8.0 / 48000.0, 1e-12);
}

TEST(TempoVociSF2, NoPresetOrNoSoundFontIsUnknown) {
    CartellaTest dir;
    const std::string banco = Banco(dir);
    EXPECT_EQ(SecondiVociSF2(banco, 128, 0, {{40, 64, 1.0}}), -1.0);
    ScriviContenuto(dir.file("testo.sf2"), "RIFF....sfbk");
    EXPECT_EQ(SecondiVociSF2(dir.file("testo.sf2"), 0, 5, {{40, 64, 1.0}}), -1.0);
    EXPECT_EQ(SecondiVociSF2(dir.file("manca.sf2"), 0, 5, {{40, 64, 1.0}}), -1.0);
    EXPECT_EQ(SecondiVociSF2(banco, 0, 5, {}), 0.0);
}

}  // namespace
