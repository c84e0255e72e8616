#include "soundfonts/scansione_banchi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/cede_ui.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;

int chiamateUI = 0;
void ContaUI() { ++chiamateUI; }

TEST(ElencaFileBanchi, StaysWithinItsDepthAndEntryLimitsAndLetsTheUIBreathe) {
    CartellaTest dir;
    for (const char* f : {"a.SFZ", "b.sf2", "c.wav", "x/d.sfz", "x/y/e.sfz", "x/y/z/f.sfz"}) {
        fs::create_directories(fs::path(dir.file(f)).parent_path());
        std::ofstream(dir.file(f)) << "banco";
    }
    fs::create_directory_symlink(dir.percorso(), dir.file("x/giro"));
    fs::create_symlink(dir.file("b.sf2"), dir.file("x/collegato.sf2"));

    std::vector<std::string> tutti = ElencaFileBanchi(dir.percorso().string(), {".sfz", ".sf2"});
    std::sort(tutti.begin(), tutti.end());
    EXPECT_EQ(tutti, (std::vector<std::string>{dir.file("a.SFZ"), dir.file("b.sf2"), dir.file("x/d.sfz"),
                                               dir.file("x/y/e.sfz"), dir.file("x/y/z/f.sfz")}));

    std::vector<std::string> vicini = ElencaFileBanchi(dir.percorso().string(), {".sfz"}, {2, 1000});
    std::sort(vicini.begin(), vicini.end());
    EXPECT_EQ(vicini, (std::vector<std::string>{dir.file("a.SFZ"), dir.file("x/d.sfz")}));
    EXPECT_LE(ElencaFileBanchi(dir.percorso().string(), {".sfz", ".sf2"}, {16, 3}).size(), 3u);
    EXPECT_TRUE(ElencaFileBanchi(dir.file("manca"), {".sfz"}).empty());

    for (int i = 0; i < 200; ++i) std::ofstream(dir.file("x/" + std::to_string(i) + ".sfz")) << "";
    const THookCedeUI prima = HookCedeUI;
    HookCedeUI = ContaUI;
    AzzeraStatoCedeUI();
    chiamateUI = 0;
    EXPECT_EQ(ElencaFileBanchi(dir.percorso().string(), {".sfz"}).size(), 204u);
    HookCedeUI = prima;
    EXPECT_GE(chiamateUI, 1);
}

// A bank reached by several names (the Debian default-GM.sf2 link beside the bank it points
// to, a link to a bank elsewhere, a hard link) is one bank: listed once, under its own name
// when that lies in the folder.
TEST(ElencaFileBanchi, ABankAndTheLinksToItAreListedOnce) {
    struct Caso {
        const char* nome;
        std::vector<const char*> banchi;                          // files written, below the test folder
        std::vector<std::pair<const char*, const char*>> simboli;  // symbolic link -> target
        std::vector<std::pair<const char*, const char*>> fisici;   // hard link -> target
        std::vector<std::vector<const char*>> attesi;             // any one of these lists
    };
    const std::vector<Caso> casi = {
        {"link beside its bank", {"banchi/FluidR3_GM.sf2"}, {{"banchi/default-GM.sf2", "banchi/FluidR3_GM.sf2"}}, {},
         {{"banchi/FluidR3_GM.sf2"}}},
        {"link deeper than its bank", {"banchi/z.sf2"}, {{"banchi/a/b/link.sf2", "banchi/z.sf2"}}, {}, {{"banchi/z.sf2"}}},
        {"link to a bank elsewhere", {"altrove/x.sf2"}, {{"banchi/x.sf2", "altrove/x.sf2"}}, {}, {{"banchi/x.sf2"}}},
        {"two links to a bank elsewhere",
         {"altrove/x.sf2"},
         {{"banchi/uno.sf2", "altrove/x.sf2"}, {"banchi/due.sf2", "altrove/x.sf2"}},
         {},
         {{"banchi/uno.sf2"}, {"banchi/due.sf2"}}},
        {"hard link", {"banchi/p.sfz"}, {}, {{"banchi/q.sfz", "banchi/p.sfz"}}, {{"banchi/p.sfz"}, {"banchi/q.sfz"}}},
        {"two banks with the same bytes", {"banchi/m.sf2", "banchi/n.sf2"}, {}, {}, {{"banchi/m.sf2", "banchi/n.sf2"}}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        CartellaTest dir;
        const auto crea = [&dir](const char* f) {
            fs::create_directories(fs::path(dir.file(f)).parent_path());
            return dir.file(f);
        };
        for (const char* f : c.banchi) std::ofstream(crea(f)) << "banco";
        for (const auto& [link, bersaglio] : c.simboli) fs::create_symlink(dir.file(bersaglio), crea(link));
        for (const auto& [link, bersaglio] : c.fisici) fs::create_hard_link(dir.file(bersaglio), crea(link));

        std::vector<std::string> elenco = ElencaFileBanchi(dir.file("banchi"), {".sf2", ".sfz"});
        std::sort(elenco.begin(), elenco.end());
        std::vector<std::vector<std::string>> attesi;
        for (const auto& lista : c.attesi) {
            attesi.emplace_back();
            for (const char* f : lista) attesi.back().push_back(dir.file(f));
        }
        EXPECT_NE(std::find(attesi.begin(), attesi.end(), elenco), attesi.end()) << testing::PrintToString(elenco);
    }
}

}  // namespace
