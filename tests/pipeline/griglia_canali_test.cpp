#include "pipeline/griglia_canali.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/gm_strumenti.h"
#include "services/cartelle.h"
#include "services/sidecar.h"
#include "midi/passo_midi.h"
#include "pipeline/griglia_midi.h"
#include "platform/file_ini.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"

namespace fs = std::filesystem;
using namespace canzone_prova;

namespace {

std::string Canzone(const CartellaTest& dir) {
    TArrayEventi t{Programma(0, 0, 0), Programma(0, 9, 25)};
    AggiungiNota(t, 0, 240, 0, 60, 100);
    AggiungiNota(t, 0, 240, 9, 36, 100);
    AggiungiNota(t, 0, 240, 2, 50, 100);
    AggiungiNota(t, 0, 240, 3, 52, 0);  // velocity 0: not a note-on
    return ScriviCanzone(dir.file("brano.mid"), {t});
}

TEST(GrigliaCanali, Forma) {
    const TTestiGriglia g = GrigliaCanaliIniziale();
    ASSERT_EQ(g.Colonne, 6);
    ASSERT_EQ(g.Righe.size(), 18u);
    EXPECT_EQ(g.Righe[0][1], "Percorso SoundFont (.sf2/.sfz)");
    EXPECT_EQ(g.Righe[1], (std::vector<std::string>{"Globale", "", "", "100", "", "0"}));
    EXPECT_EQ(g.Righe[2], (std::vector<std::string>{"Ch1", "", "", "100", "No", "0"}));
    EXPECT_EQ(g.Righe[17][0], "Ch16");
}

// The grid saves itself on the way (sliders, drum kit): a song folder that cannot be written
// (here a file in its place, which stops the superuser too) is answered, not thrown.
TEST(GrigliaCanali, CartellaDelBranoNonScrivibile) {
    CartellaTest dir;
    const std::string midi = Canzone(dir);
    ScriviContenuto(dir.file("brano_Files"), "non una cartella");
    TTestiGriglia g = GrigliaCanaliIniziale();
    g.Righe[4][3] = "50";
    std::string errore;
    EXPECT_FALSE(SalvaSidecarGrigliaSilenzioso(midi, g, &errore));
    EXPECT_NE(errore.find(PercorsoSidecar(midi)), std::string::npos) << errore;
    EXPECT_TRUE(fs::is_regular_file(dir.file("brano_Files")));
    EXPECT_TRUE(SalvaSidecarGrigliaSilenzioso("", g)) << "no song, nothing to save";
}

TEST(GrigliaCanali, SalvaECaricaDalFileDelBrano) {
    CartellaTest dir;
    const std::string midi = Canzone(dir);
    TTestiGriglia g = GrigliaCanaliIniziale();
    g.Righe[1][1] = "/banchi/globale.sf2";
    g.Righe[1][3] = "80";
    g.Righe[4] = {"Ch3", "/banchi/archi.sfz", "", "50", "Si", "-1"};
    g.Righe[5][3] = "tanto";  // not a number: 100
    SalvaSidecarGrigliaSilenzioso(midi, g);
    const platform::FileIni ini(PercorsoSidecar(midi));
    EXPECT_EQ(ini.ReadString("Volume", "4", "x"), "x");
    EXPECT_EQ(ini.ReadString("Volume", "3", ""), "50");
    EXPECT_TRUE(SidecarGrigliaSalvata(midi));

    TTestiGriglia letta = GrigliaCanaliIniziale();
    letta.Righe[6][3] = "7";
    CaricaDatiSidecarGriglia(midi, letta);
    EXPECT_EQ(letta.Righe[1][1], "/banchi/globale.sf2");
    EXPECT_EQ(letta.Righe[1][3], "80");
    EXPECT_EQ(letta.Righe[4], (std::vector<std::string>{"Ch3", "/banchi/archi.sfz", "", "50", "Si", "-1"}));
    EXPECT_EQ(letta.Righe[5][3], "100");
    EXPECT_EQ(letta.Righe[6][3], "100");

    // A song without its file gets the initial values back.
    const std::string altro = dir.file("altro.mid");
    fs::copy_file(midi, altro);
    CaricaDatiSidecarGriglia(altro, letta);
    EXPECT_EQ(letta.Righe[4], (std::vector<std::string>{"Ch3", "", "", "100", "No", "0"}));
    EXPECT_EQ(letta.Righe[1][1], "");
}

TEST(GrigliaCanali, InformazioniTracce) {
    CartellaTest dir;
    const std::string midi = Canzone(dir);
    TTestiGriglia g = GrigliaCanaliIniziale();
    g.Righe[2][1] = dir.file("rotto.sf2");  // unreadable: no warning
    ScriviFile(g.Righe[2][1], {'R', 'I', 'F', 'F'});
    AggiornaInfoTracceGriglia(midi, g, 0, "");
    EXPECT_EQ(g.Righe[2][2], "Attivo - " + NomeStrumentoGM(0) + " (0)");
    EXPECT_EQ(g.Righe[11][2], "Attivo - Batteria/Percussioni");
    EXPECT_EQ(g.Righe[4][2], "Attivo - strumento non specificato");
    EXPECT_EQ(g.Righe[5][2], "Non attivo");
    AggiornaInfoTracceGriglia(dir.file("manca.mid"), g, 0, "");
    EXPECT_EQ(g.Righe[2][2], "");
}

TEST(GrigliaCanali, SoundFontSenzaLoStrumento) {
    const std::string banco = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!fs::exists(banco)) GTEST_SKIP();
    CartellaTest dir;
    const std::string midi = Canzone(dir);
    TTestiGriglia g = GrigliaCanaliIniziale();
    g.Righe[2][1] = banco;
    g.Righe[11][1] = banco;
    AggiornaInfoTracceGriglia(midi, g, 0, "");
    EXPECT_EQ(g.Righe[2][2].find("ATTENZIONE"), std::string::npos) << g.Righe[2][2];
    EXPECT_EQ(g.Righe[11][2].find("ATTENZIONE"), std::string::npos) << g.Righe[11][2];
}

// The grid's octave reaches the notes of the whole-song MIDI; the old working file goes.
TEST(GrigliaCanali, GrigliaSulMidiDelBrano) {
    CartellaTest dir;
    std::string lavoro = dir.file("lavoro.mid");
    fs::copy_file(Canzone(dir), lavoro);
    const std::string prima = lavoro;
    TTestiGriglia g = GrigliaCanaliIniziale();
    g.Righe[2][5] = "1";
    ASSERT_TRUE(ApplicaGrigliaCanaliMidi(lavoro, g, 90));
    EXPECT_NE(lavoro, prima);
    EXPECT_FALSE(fs::exists(prima));
    const auto tracce = DescriviTracce(lavoro);
    bool alzata = false;
    for (const auto& riga : tracce.at(0)) alzata = alzata || riga.find(":90.0.48.") != std::string::npos;  // 60 + 12 = 0x48
    EXPECT_TRUE(alzata) << ::testing::PrintToString(tracce);
    fs::remove(lavoro);
}

}  // namespace
