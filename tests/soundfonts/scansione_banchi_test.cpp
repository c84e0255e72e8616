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
    EXPECT_EQ(tutti, (std::vector<std::string>{dir.file("a.SFZ"), dir.file("b.sf2"), dir.file("x/collegato.sf2"),
                                               dir.file("x/d.sfz"), dir.file("x/y/e.sfz"), dir.file("x/y/z/f.sfz")}));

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

}  // namespace
