#include "soundfonts/opcode_sfz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;

void ScriviTesto(const std::string& percorso, const std::string& testo) {
    fs::create_directories(fs::path(percorso).parent_path());
    std::ofstream(percorso, std::ios::binary) << testo;
}

class OpcodeSfz : public ::testing::Test {
protected:
    void SetUp() override { AzzeraCacheSfz(); }
    void TearDown() override { AzzeraCacheSfz(); }
    std::string Sfz(const std::string& testo) {
        const std::string p = cartella_.file("banco" + std::to_string(++numero_) + ".sfz");
        ScriviTesto(p, testo);
        return p;
    }
    CartellaTest cartella_;
    int numero_ = 0;
};

TEST_F(OpcodeSfz, GuadagnoDallaMediaDeiVolumi) {
    const struct {
        const char* testo;
        double guadagno;
    } casi[] = {
        {"<region> volume=-6\n<region> volume=-12\n", std::pow(10.0, 9.0 / 20.0)},
        {"<group>volume=-20 sample=a.wav\n", std::pow(10.0, 12.0 / 20.0)},  // clamped at -12 dB
        {"volume=-1\nvolume=-3\n", 1.0},                                    // mean -2 dB
        {"volume=-3\n", 1.0},
        {"<region> sample=a.wav\n", 1.0},
        // Longer opcodes ending in "volume=" are not volume; a blank, a tab or ">" before it is.
        {"amp_volume=-30 xvolume=-30\n\tvolume=-9\n", std::pow(10.0, 9.0 / 20.0)},
        // Comments are cut, letter case does not matter, CR LF lines are read.
        {"VOLUME=-6 // volume=+40\r\n<region>Volume=-6\r\n", std::pow(10.0, 6.0 / 20.0)},
        // An unreadable value counts as 0 dB.
        {"volume=-12 volume=abc\n", std::pow(10.0, 6.0 / 20.0)},
    };
    for (const auto& c : casi) EXPECT_NEAR(GuadagnoCompensazioneSfz(Sfz(c.testo)), c.guadagno, 1e-12) << c.testo;
    EXPECT_NEAR(GuadagnoCompensazioneSfz(Sfz("volume=-6\nvolume=-12\n")), 2.818, 0.001);
    EXPECT_EQ(GuadagnoCompensazioneSfz(""), 1.0);
    EXPECT_EQ(GuadagnoCompensazioneSfz(cartella_.file("manca.sfz")), 1.0);
}

TEST_F(OpcodeSfz, TrasposizioneSoloPerOttaveConcordi) {
    const struct {
        const char* testo;
        int32_t semitoni;
    } casi[] = {
        {"<region> transpose=-12\n<region> transpose=-12\n", -12},
        {"<region> transpose=-12\n<region> transpose=0\n", 0},
        {"transpose=7\n", 0},
        {"<global>transpose=+24\n", 24},
        {"transpose=12 // transpose=0\n", 12},
        {"<region> amp_transpose=0 transpose=-12\n", -12},
        {"<region> sample=a.wav\n", 0},
    };
    for (const auto& c : casi) EXPECT_EQ(TrasposizioneSfz(Sfz(c.testo)), c.semitoni) << c.testo;
    EXPECT_EQ(TrasposizioneSfz(""), 0);
}

TEST_F(OpcodeSfz, LaPrimaRispostaRestaPerTuttaLaSessione) {
    const std::string p = Sfz("transpose=-12\nvolume=-12\n");
    EXPECT_EQ(TrasposizioneSfz(p), -12);
    EXPECT_NEAR(GuadagnoCompensazioneSfz(p), std::pow(10.0, 12.0 / 20.0), 1e-12);
    ScriviTesto(p, "transpose=0\n");
    EXPECT_EQ(TrasposizioneSfz(p), -12);
    EXPECT_NEAR(GuadagnoCompensazioneSfz(p), std::pow(10.0, 12.0 / 20.0), 1e-12);
    AzzeraCacheSfz();
    EXPECT_EQ(TrasposizioneSfz(p), 0);
    EXPECT_EQ(GuadagnoCompensazioneSfz(p), 1.0);
}

// The bank jobs ask from several worker threads at once.
TEST_F(OpcodeSfz, TrasposizioneDaPiuThread) {
    std::vector<std::string> banchi;
    for (int i = 0; i < 16; ++i) banchi.push_back(Sfz("transpose=" + std::to_string(i % 2 ? 12 : -24) + "\n"));
    std::vector<std::thread> lavoratori;
    std::vector<int> errori(8, 0);
    for (size_t t = 0; t < errori.size(); ++t) {
        lavoratori.emplace_back([&, t] {
            for (int giro = 0; giro < 50; ++giro) {
                for (size_t i = 0; i < banchi.size(); ++i) {
                    if (TrasposizioneSfz(banchi[i]) != (i % 2 ? 12 : -24)) ++errori[t];
                }
            }
        });
    }
    for (auto& l : lavoratori) l.join();
    for (int e : errori) EXPECT_EQ(e, 0);
}
}  // namespace
