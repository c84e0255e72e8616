#include "ai/licenze_inventa.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/ambiente_prova.h"
#include "support/file_temp.h"

namespace {

class LicenzeInventa : public ::testing::Test {
protected:
    void SetUp() override { ambiente.Imposta("XDG_CONFIG_HOME", dir.file("config")); }

    void ScriviIni(const std::string& testo) {
        std::filesystem::create_directories(dir.file("config/Tobrisa"));
        std::ofstream(PercorsoIniInventa()) << testo;
    }

    CartellaTest dir;
    AmbienteProva ambiente;
};

TEST_F(LicenzeInventa, OnlyTheCurrentVersionCounts) {
    EXPECT_EQ(PercorsoIniInventa(), dir.file("config") + "/Tobrisa/inventa_audio.ini");
    EXPECT_FALSE(InventaLicenzeAccettate());
    ScriviIni("[Licenze]\nVersione=2026-11-29\n");
    EXPECT_TRUE(InventaLicenzeAccettate());
    ScriviIni("[Licenze]\nVersione=2026-11-28\nData=2026-01-01 10:00\n");
    EXPECT_FALSE(InventaLicenzeAccettate());
}

TEST_F(LicenzeInventa, AcceptanceIsRecordedWithItsTimeKeepingTheRest) {
    ScriviIni("[Altro]\nChiave=1\n\n[Licenze]\nVersione=2026-11-28\n");
    SalvaLicenzeAccettate();
    EXPECT_TRUE(InventaLicenzeAccettate());
    std::ifstream file(PercorsoIniInventa());
    std::stringstream testo;
    testo << file.rdbuf();
    EXPECT_TRUE(std::regex_match(
        testo.str(), std::regex(R"(\[Altro\]\nChiave=1\n\n\[Licenze\]\nVersione=2026-11-29\nData=\d{4}-\d\d-\d\d \d\d:\d\d\n)")))
        << testo.str();
}

TEST_F(LicenzeInventa, AnUnwritableFolderIsIgnored) {
    std::ofstream(dir.file("config")) << "un file al posto della cartella";
    SalvaLicenzeAccettate();
    EXPECT_FALSE(InventaLicenzeAccettate());
}

}  // namespace
