// The per-song option set written the first time a song is opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pipeline/opzioni_brano.h"
#include "services/sidecar.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;
using namespace canzone_prova;

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

// The parent folder is created first because the per-song folder may not exist yet. Binary mode
// writes the text byte for byte, and the temporary stream closes at the end of its statement, so
// the file is complete on return.
void Scrivi(const std::string& percorso, const std::string& testo) {
    fs::create_directories(fs::path(percorso).parent_path());
    std::ofstream(percorso, std::ios::binary) << testo;
}

// Compared as a whole string, so key order, number format and the final newline all count: a
// changed default must be changed here too.
const std::string kOpzioniDefault =
    "[OpzioniBrano]\nOverride=1\nUsaUmanizzazione=1\nUsaRiverbero=1\nUsaMastering=0\nUsaAntiMollaPiano=1\n"
    "SogliaAntiMollaPiano=15\nUsaChorus=1\nUsaStereoWiden=1\nIntensitaStereoWiden=1.5\nUsaBassBoost=0\n"
    "IntensitaBassBoost=5\nUsaTrebleBoost=0\nIntensitaTrebleBoost=5\nCorrezioniFamiglia=FAVMBCPRG\nEcoFiati=0\n"
    "EcoSfasato=0\nRaddoppiSimultanei=0\nLivelloPianoforti=0\nControlloIntonazione=1\nCorrezioneArmonica=1\n"
    "CalibraLivelliSfz=1\nAttaccoSfzAccorcia=1\nRespiroFiati=1\nRaddoppioStrumenti=1\nTrasformaCoriInArchi=1\n"
    "BilanciaVolumi=0\nLivellaStrumenti=0\nRegoleVolume=-\nProteggiCanto=0\nUsaValvola=1\nUsaBassiMulti=1\n";

class OpzioniBrano : public ::testing::Test {
protected:
    void SetUp() override {
        TArrayEventi t;
        AggiungiNota(t, 0, 480, 0, 60, 90);
        // The song has to exist on disk, since a missing one gets no option set.
        midi_ = ScriviCanzone(dir_.file("brano.mid"), {t});
        sidecar_ = PercorsoSidecar(midi_);
    }
    CartellaTest dir_;
    std::string midi_;
    std::string sidecar_;
};

TEST_F(OpzioniBrano, ASongWithoutOverrideGetsThePerSongDefaults) {
    struct Caso {
        const char* nome;
        std::string prima;  // the per-song file before ("" none)
        std::string dopo;
    };
    // Other sections stay in front, separated by a blank line; a section with Override=0 is
    // replaced, so its old line does not survive.
    const std::vector<Caso> casi = {
        {"new song", "", kOpzioniDefault},
        {"grid only", "[Canali]\nGlobale=/x/banco.sf2\n", "[Canali]\nGlobale=/x/banco.sf2\n\n" + kOpzioniDefault},
        {"override off", "[OpzioniBrano]\nOverride=0\n", kOpzioniDefault},
    };
    for (const Caso& c : casi) {
        // Each case starts without the song's folder, so an empty prima really means no file.
        fs::remove_all(CartellaFilesDelMidi(midi_));
        if (!c.prima.empty()) Scrivi(sidecar_, c.prima);
        ImpostaOpzioniBranoDefault(midi_);
        EXPECT_EQ(Leggi(sidecar_), c.dopo) << c.nome;
    }
}

TEST_F(OpzioniBrano, TheSongsOwnSetIsKeptOnTheNextLoad) {
    ImpostaOpzioniBranoDefault(midi_);
    // Only three keys, with UsaMastering=1 against the default 0: resetting values or filling in
    // absent keys would both change the text.
    const std::string cambiato = "[OpzioniBrano]\nOverride=1\nUsaMastering=1\nRegoleVolume=BR\n";
    Scrivi(sidecar_, cambiato);
    ImpostaOpzioniBranoDefault(midi_);
    EXPECT_EQ(Leggi(sidecar_), cambiato);
}

TEST_F(OpzioniBrano, NothingForAMissingSong) {
    ImpostaOpzioniBranoDefault(dir_.file("manca.mid"));
    ImpostaOpzioniBranoDefault("");
    // Not even an empty folder may appear. For the empty path, the test only requires that the
    // call returns without throwing.
    EXPECT_FALSE(fs::exists(CartellaFilesDelMidi(dir_.file("manca.mid"))));
}

}  // namespace
