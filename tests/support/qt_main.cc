#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// The windows are tested without a display (also when the tests are only listed), on a
// common desktop screen rather than the offscreen platform's own 800 × 600: 1920 × 1080 at
// 96 dpi.
void SchermoDesktop() {
    const char* piattaforma = std::getenv("QT_QPA_PLATFORM");
    if (piattaforma != nullptr && std::string(piattaforma) != "offscreen") return;
    const std::string percorso = std::string(TOBRISA_BUILD_DIR) + "/tests/schermo_offscreen.json";
    const std::string provvisorio = percorso + "." + std::to_string(getpid());
    std::ofstream(provvisorio) << R"({"screens": [{"name": "Prova", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                               << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})" << "\n";
    std::rename(provvisorio.c_str(), percorso.c_str());
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + percorso).c_str(), 1);
}

}  // namespace

// The window tests need the application object before any widget exists.
int main(int argc, char** argv) {
    SchermoDesktop();
    QApplication applicazione(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
