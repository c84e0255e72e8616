#include "audio/esegui_ffmpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/ambiente_prova.h"
#include "audio/stato_mixer.h"
#include "platform/cartelle_sistema.h"
#include "platform/cede_ui.h"
#include "platform/tempo.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;

const std::string kHelpers = TOBRISA_TEST_HELPERS_DIR;

std::atomic<bool> Annulla{false};
int GiriUI = 0;
int GiroAnnullo = 0;

// Stands in for the window's event pump: counts the turns and presses Stop at one of them.
void PompaProva() {
    if (++GiriUI == GiroAnnullo) Annulla = true;
}

class EseguiFFmpegTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReimpostaStatoAudioMixer();
        Annulla = false;
        GiriUI = 0;
        GiroAnnullo = 0;
        HookCedeUI = PompaProva;
        AzzeraStatoCedeUI();
    }
    void TearDown() override {
        HookCedeUI = nullptr;
        ReimpostaStatoAudioMixer();
    }
};

TEST_F(EseguiFFmpegTest, CollectsEverythingPrintedAndTheExitStatus) {
    std::string testo;
    // Far more than one 4096-byte read, on both streams: nothing is lost.
    ASSERT_EQ(EseguiFFmpeg(kHelpers + "/tobrisa_flood", {"300000", "70000"}, testo), 0);
    ASSERT_EQ(testo.size(), 370000u);
    EXPECT_EQ(std::count_if(testo.begin(), testo.end(), [](char c) { return c >= 'a' && c <= 'z'; }), 300000);

    EXPECT_EQ(EseguiFFmpeg(kHelpers + "/tobrisa_exit", {"3"}, testo), 3);
    EXPECT_EQ(testo, "");
}

TEST_F(EseguiFFmpegTest, AProgramThatCannotStartGivesMinusOne) {
    CartellaTest dir;
    std::string testo = "vecchio";
    EXPECT_EQ(EseguiFFmpeg(dir.file("ffmpeg"), {"-version"}, testo), -1);
    EXPECT_EQ(testo.rfind("Eccezione: ", 0), 0u) << testo;
}

TEST_F(EseguiFFmpegTest, ACancelStopsTheRunAndWaitsForTheProgramToEnd) {
    StatoAudioMixer.MixerAnnullaFlag = &Annulla;
    GiroAnnullo = 2;
    std::string testo;
    const uint64_t inizio = platform::TickCountMs();
    // The sleeper ignores SIGTERM: the runner still returns only once it is gone.
    EXPECT_EQ(EseguiFFmpeg(kHelpers + "/tobrisa_sleeper", {"20000", "stubborn"}, testo), -2);
    EXPECT_EQ(testo, "Interrotto dall'utente.");
    EXPECT_GE(GiriUI, 2);
    EXPECT_LT(platform::TickCountMs() - inizio, 10000u);
}

TEST_F(EseguiFFmpegTest, TheCancelIsSeenWhileThePipeIsAlwaysFull) {
    StatoAudioMixer.MixerAnnullaFlag = &Annulla;
    GiroAnnullo = 2;
    std::string testo;
    // Two gigabytes would take far longer than the test to drain.
    EXPECT_EQ(EseguiFFmpeg(kHelpers + "/tobrisa_flood", {"2000000000", "0"}, testo), -2);
    EXPECT_EQ(testo, "Interrotto dall'utente.");
}

TEST_F(EseguiFFmpegTest, WithoutAFlagOrWithItClearTheRunGoesOn) {
    std::string testo;
    GiroAnnullo = 1;  // sets the flag, which the mixer does not point to
    EXPECT_EQ(EseguiFFmpeg(kHelpers + "/tobrisa_sleeper", {"300"}, testo), 0);
    StatoAudioMixer.MixerAnnullaFlag = &Annulla;
    Annulla = false;
    GiroAnnullo = 0;
    EXPECT_EQ(EseguiFFmpeg(kHelpers + "/tobrisa_sleeper", {"300"}, testo), 0);
    EXPECT_GE(GiriUI, 2);
}

TEST(FileFFmpeg, AbsolutePathsBehindTheFileProtocol) {
    const std::string cartella = fs::current_path().string();
    EXPECT_EQ(FileFFmpeg("/a/b/../c.wav"), "file:/a/c.wav");
    EXPECT_EQ(FileFFmpeg("http:x.wav"), "file:" + cartella + "/http:x.wav");
    EXPECT_EQ(FileFFmpeg("-y.wav"), "file:" + cartella + "/-y.wav");
}

TEST(TrovaFFmpeg, TheSystemsProgramNeverOneInTheWorkingFolder) {
    CartellaTest dir;
    const std::string piantato = dir.file("ffmpeg");
    fs::copy_file(kHelpers + "/tobrisa_exit", piantato);
    AmbienteProva ambiente;
    ambiente.Imposta("PATH", ".");
    const fs::path prima = fs::current_path();
    fs::current_path(dir.percorso());
    const std::string trovato = TrovaFFmpeg();
    fs::current_path(prima);
    EXPECT_NE(fs::path(trovato).parent_path(), dir.percorso()) << trovato;
    EXPECT_TRUE(fs::path(trovato).is_absolute()) << trovato;
    EXPECT_TRUE(fs::is_regular_file(trovato)) << trovato;
}

TEST(TrovaIR, ResourcesFolderFirstThenTheNameItself) {
    CartellaTest dir;
    const std::string risposta = dir.file("sala.wav");
    std::ofstream(risposta) << "x";
    EXPECT_EQ(TrovaIR(risposta), risposta);
    EXPECT_EQ(TrovaIR(dir.file("manca.wav")), "");
    EXPECT_EQ(TrovaIR(""), "");

    // A response installed in the resources' "ir" folder is found by its name.
    const fs::path cartellaIR = fs::path(platform::CartellaRisorse()) / "ir";
    const bool nuova = !fs::exists(cartellaIR);
    fs::create_directories(cartellaIR);
    const std::string nome = "tobrisa_prova_" + std::to_string(::getpid()) + ".wav";
    std::ofstream((cartellaIR / nome).string()) << "x";
    EXPECT_EQ(TrovaIR(nome), (cartellaIR / nome).string());
    fs::remove(cartellaIR / nome);
    if (nuova) fs::remove(cartellaIR);
    EXPECT_EQ(TrovaIR(nome), "");
}

TEST(StatoMixer, NextPreviewWindow) {
    struct Caso {
        int32_t fase2;
        int32_t attesa;
    };
    for (const Caso c : {Caso{0, 100}, Caso{-4, 100}, Caso{50, 100}, Caso{100, 180}, Caso{200, 240}, Caso{30, 90},
                         Caso{44, 90}, Caso{45, 92}}) {
        StatoAudioMixer.PreDurataFase2Sec = c.fase2;
        EXPECT_EQ(PreFinestraProssima(), c.attesa) << c.fase2;
    }
    ReimpostaStatoAudioMixer();
}

TEST(StatoMixer, ReferenceCleanUpDeletesOnlyTheGuidelessRender) {
    CartellaTest dir;
    const std::string principale = dir.file("brano.wav");
    const std::string riferimento = dir.file("senza_guida.wav");
    std::ofstream(principale) << "p";
    std::ofstream(riferimento) << "r";
    StatoAudioMixer.MixerWavPrincipale = principale;
    StatoAudioMixer.MixerWavRiferimento = riferimento;
    PulisciRiferimentoMixer();
    EXPECT_TRUE(fs::exists(principale));
    EXPECT_FALSE(fs::exists(riferimento));
    EXPECT_EQ(StatoAudioMixer.MixerWavPrincipale, "");
    EXPECT_EQ(StatoAudioMixer.MixerWavRiferimento, "");
    PulisciRiferimentoMixer();  // nothing set: nothing happens
}

TEST_F(EseguiFFmpegTest, ContinuaMixerPumpsAndFollowsTheFlag) {
    EXPECT_TRUE(ContinuaMixer());
    EXPECT_EQ(GiriUI, 1);
    StatoAudioMixer.MixerAnnullaFlag = &Annulla;
    AzzeraStatoCedeUI();
    EXPECT_TRUE(ContinuaMixer());
    Annulla = true;
    EXPECT_FALSE(ContinuaMixer());
}

}  // namespace
