// The bank preparation pool on real banks through the project's sfizz_render: six banks run
// four at a time, a false progress answer starts nothing more and stops the running ones,
// and the jobs' log lines reach TuneLog on the calling thread.
#include "soundfonts/preparazione_banchi_sfz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "services/cartelle.h"
#include "soundfonts/banco_sfz_intonato.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/opcode_sfz.h"
#include "support/ambiente_prova.h"
#include "support/banchi_prova.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;

const std::string kSfizz = std::string(TOBRISA_BUILD_DIR) + "/bin/sfizz_render";
const std::string kFFmpeg = "/usr/bin/ffmpeg";

std::vector<std::pair<int32_t, int32_t>> Chiamate;
bool Risposta = true;

bool Avanzamento(int32_t fatti, int32_t totale, const std::string& nome) {
    EXPECT_TRUE(nome.empty());
    Chiamate.emplace_back(fatti, totale);
    return Risposta;
}

class PreparaBanchiSfzTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (CartellaSfzTim().empty() || !fs::exists(kSfizz)) GTEST_SKIP() << "no exported TimGM6mb banks or sfizz_render";
        fs::create_directories(c.file("home/Music"));
        ambiente.Imposta("HOME", c.file("home"));
        AzzeraCartelleZor();
        AzzeraCacheSfz();
        fs::copy_file(CartellaSfzTim() + "/samples/Square Wave C1.wav", c.file("square.wav"));
        for (int i = 0; i < 6; ++i) {
            banchi.push_back(c.file("b" + std::to_string(i) + ".sfz"));
            std::string testo = "<group> pitch_keycenter=48 loop_mode=loop_continuous loop_start=3 loop_end=339\n";
            for (const int lo : {40, 44, 48}) testo += "<region> sample=square.wav lokey=" + std::to_string(lo) + " hikey=" + std::to_string(lo + 1) + "\n";
            ScriviContenuto(banchi.back(), testo);
        }
        TuneLog = [this](const std::string& riga) { log.push_back(riga); };
        Chiamate.clear();
    }
    void TearDown() override {
        TuneLog = nullptr;
        AzzeraCartelleZor();
    }
    int32_t Iniziati() const {
        return static_cast<int32_t>(std::count_if(log.begin(), log.end(), [](const std::string& r) {
            return r.find(": misura di 6 note") != std::string::npos;
        }));
    }
    int32_t Verdetti() const {
        int32_t n = 0;
        if (fs::exists(CartellaBanchiIntonati()))
            for (const auto& f : fs::directory_iterator(CartellaBanchiIntonati())) n += f.path().extension() == ".ok";
        return n;
    }

    CartellaTest c;
    AmbienteProva ambiente;
    std::vector<std::string> banchi;
    std::vector<std::string> log;
};

TEST_F(PreparaBanchiSfzTest, SixBanksAllPrepared) {
    Risposta = true;
    PreparaBanchiSfz(banchi, kSfizz, kFFmpeg, Avanzamento);
    EXPECT_EQ(Iniziati(), 6);
    EXPECT_EQ(Verdetti(), 6);
    ASSERT_FALSE(Chiamate.empty());
    EXPECT_EQ(Chiamate.back(), (std::pair<int32_t, int32_t>{6, 6}));
    for (size_t i = 1; i < Chiamate.size(); ++i) EXPECT_LE(Chiamate[i - 1].first, Chiamate[i].first);
    EXPECT_TRUE(std::all_of(log.begin(), log.end(), [](const std::string& r) { return r.starts_with("intonazione: "); }));
}

TEST_F(PreparaBanchiSfzTest, FalseAnswerStopsAfterTheFirstFour) {
    Risposta = false;
    PreparaBanchiSfz(banchi, kSfizz, kFFmpeg, Avanzamento);
    EXPECT_EQ(Chiamate.size(), 1u);
    EXPECT_EQ(Iniziati(), 4);
    EXPECT_EQ(Verdetti(), 0);
    EXPECT_EQ(AnnullaPoolIntonazione.load(), 1);
    Chiamate.clear();
    PreparaBanchiSfz({}, kSfizz, kFFmpeg, Avanzamento);
    EXPECT_TRUE(Chiamate.empty());
}

}  // namespace
