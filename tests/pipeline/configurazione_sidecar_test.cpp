// The song version's SoundFont taken into the SoundFont field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pipeline/configurazione_sidecar.h"
#include "pipeline/griglia_canali.h"
#include "services/sidecar.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;

TEST(ConfigurazioneSidecar, TheSongsSoundFontReplacesTheFieldEvenWhenEmpty) {
    CartellaTest dir;
    const std::string midi = dir.file("brano.mid");
    std::ofstream(midi) << "MThd";
    const std::string banco = dir.file("banco.sf2");
    std::ofstream(banco) << "RIFF";
    const std::string altro = dir.file("altro.sf2");
    std::ofstream(altro) << "RIFF";
    struct Caso {
        const char* nome;
        std::string sidecar;  // "" none
        std::string atteso;
        bool cambiato;
    };
    const std::vector<Caso> casi = {
        {"no per-song file", "", altro, false},
        {"per-song file without the key", "[Volume]\nGlobale=80\n", altro, false},
        {"the song's bank", "[Canali]\nGlobale=" + banco + "\n", banco, true},
        {"an empty key", "[Canali]\nGlobale=\n", "", true},
    };
    for (const Caso& c : casi) {
        fs::remove_all(CartellaFilesDelMidi(midi));
        if (!c.sidecar.empty()) {
            CreaCartellaFilesDelMidi(midi);
            std::ofstream(PercorsoSidecar(midi)) << c.sidecar;
        }
        std::string campo = altro;
        TTestiGriglia griglia = GrigliaCanaliIniziale();
        griglia.Righe[1][1] = altro;
        EXPECT_EQ(CaricaConfigurazioneSidecar(midi, campo, griglia, dir.file("tobrisa_lin.ini")), c.cambiato)
            << c.nome;
        EXPECT_EQ(campo, c.atteso) << c.nome;
        EXPECT_EQ(griglia.Righe[1][1], c.atteso) << c.nome;
    }
    std::string campo = altro;
    TTestiGriglia griglia = GrigliaCanaliIniziale();
    EXPECT_FALSE(CaricaConfigurazioneSidecar("", campo, griglia, ""));
    EXPECT_EQ(campo, altro);
}

}  // namespace
