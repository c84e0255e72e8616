#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

// The windows are tested without a display (also when the tests are only listed) on the
// 1920 x 1080, 96 dpi screen that the build describes in its screen file.
void SchermoDesktop() {
    const char* piattaforma = std::getenv("QT_QPA_PLATFORM");
    if (piattaforma != nullptr && std::string(piattaforma) != "offscreen") return;
    const std::string percorso = std::string(TOBRISA_BUILD_DIR) + "/tests/schermo_offscreen.json";
    if (access(percorso.c_str(), R_OK) != 0) return;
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
