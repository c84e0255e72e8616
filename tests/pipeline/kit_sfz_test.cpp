#include "pipeline/kit_sfz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "settings/famiglie_banchi.h"
#include "pipeline/griglia_canali.h"
#include "support/file_temp.h"

namespace fs = std::filesystem;

namespace {

void Tocca(const std::string& p) {
    fs::create_directories(fs::path(p).parent_path());
    std::ofstream(p) << "<region> sample=x.wav\n";
}

TEST(KitSfz, CellaFamigliaPoiVicineInOrdineDiNome) {
    CartellaTest t;
    const std::string kit = t.file("kit");
    const std::string fam = t.file("famiglia");
    for (const char* n : {"kit/b.sfz", "kit/A.sfz", "kit/c.SFZ", "kit/note.txt", "famiglia/z.sfz", "famiglia/m.sfz"})
        Tocca(t.file(n));
    fs::create_directories(t.file("kit/sotto"));
    Tocca(t.file("kit/sotto/d.sfz"));  // subfolders are not searched
    TSoundFontFamiglieArray sfz, sf2;
    TFamAttivoArray attivi{};
    attivi.fill(1);
    sfz[16] = fam + "/z.sfz";
    const std::string ini = t.file("impostazioni.ini");
    SalvaFamiglieSfDoppie(ini, sfz, sf2, attivi);

    const auto elenco = RaccogliSfzBatteria("  " + kit + "/b.sfz ", ini);
    const std::vector<std::string> atteso{kit + "/b.sfz", fam + "/z.sfz", kit + "/A.sfz", kit + "/c.SFZ",
                                          fam + "/m.sfz"};
    EXPECT_EQ(elenco, atteso);
    EXPECT_TRUE(RaccogliSfzBatteria(kit + "/manca.sfz", t.file("nessuno.ini")).empty());
    EXPECT_TRUE(RaccogliSfzBatteria(t.file("kit/note.txt"), "").empty());
}

TEST(KitSfz, AlPiuQuarantaKit) {
    CartellaTest t;
    for (int i = 0; i < 50; ++i) Tocca(t.file("k" + std::to_string(100 + i) + ".sfz"));
    EXPECT_EQ(RaccogliSfzBatteria(t.file("k100.sfz"), "").size(), kMassimoKitSfz);
}

TEST(KitSfz, VociELaCellaDelCanaleDieci) {
    const std::vector<std::string> kit{"/b/Rock Kit.sfz", "/b/jazz.sfz"};
    auto voci = VociKitBatteria(false, true, kit);
    ASSERT_EQ(voci.size(), 11u);
    EXPECT_EQ(voci[0], "Come nel brano");
    EXPECT_EQ(voci[5], "TR-808 (sf2)");
    EXPECT_EQ(voci[9], "Rock Kit (sfz)");
    EXPECT_EQ(VociKitBatteria(true, false, kit).size(), 9u);

    TTestiGriglia g = GrigliaCanaliIniziale();
    g.Righe[11][1] = "/b/kit.sf2";
    EXPECT_FALSE(ApplicaVoceKitGriglia(g, 5, kit));  // a SoundFont kit keeps an .sf2 cell
    EXPECT_EQ(CellaBatteriaGriglia(g), "/b/kit.sf2");
    EXPECT_TRUE(ApplicaVoceKitGriglia(g, 10, kit));
    EXPECT_EQ(CellaBatteriaGriglia(g), "/b/jazz.sfz");
    EXPECT_EQ(VoceKitSfzDellaCella(g, kit), 10);
    EXPECT_TRUE(ApplicaVoceKitGriglia(g, 2, kit));
    EXPECT_EQ(CellaBatteriaGriglia(g), "");  // a SoundFont kit empties an SFZ cell
    EXPECT_EQ(VoceKitSfzDellaCella(g, kit), -1);
}

}  // namespace
