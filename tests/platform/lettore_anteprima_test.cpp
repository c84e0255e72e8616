#include "platform/lettore_anteprima.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/file_temp.h"
#include "support/processi_prova.h"
#include "support/programmi_finti.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

bool EsisteEntro(const std::string& percorso, int ms) {
    for (int i = 0; i < ms / 10 && !fs::exists(percorso); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(percorso);
}

// Whether the process is held by SIGSTOP ('T') within `ms`, or let go when `fermo` is false:
// a signal takes effect when the process is next scheduled.
bool FermoEntro(pid_t pid, bool fermo, int ms) {
    for (int i = 0; i < ms / 10 && (StatoProcesso(pid) == 'T') != fermo; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return (StatoProcesso(pid) == 'T') == fermo;
}

class LettoreAnteprimaProva : public ::testing::Test {
protected:
    // A player that appends its arguments, one line per run, to "<itself>.argomenti", then
    // does what `poi` says.
    std::string Finto(const std::string& poi) {
        return ScriviProgrammaFinto(dir_.percorso(), "ffplay", "echo \"$*\" >> \"$0.argomenti\"\n" + poi);
    }
    // A player that plays until it is told to end, and says in "<itself>.fine" that it was
    // asked politely (SIGTERM) rather than killed.
    std::string FintoLungo() {
        return Finto("trap 'echo fine > \"$0.fine\"; exit 0' TERM\n: > \"$0.pronto\"\nsleep 30 & wait");
    }
    std::vector<std::string> Argomenti(const std::string& programma) {
        std::vector<std::string> righe;
        std::ifstream f(programma + ".argomenti");
        for (std::string r; std::getline(f, r);) righe.push_back(r);
        return righe;
    }

    CartellaTest dir_;
    uint64_t ora_ = 10000;
    LettoreAnteprima lettore_{[this] { return ora_; }};
};

// Play, pause, resume and stop: the state, the program and the position move together.
TEST_F(LettoreAnteprimaProva, StatiEPosizione) {
    const std::string ffplay = FintoLungo();
    EXPECT_EQ(lettore_.Stato(), StatoLettore::Fermo);
    EXPECT_EQ(lettore_.PosizioneMs(), 0);
    ASSERT_TRUE(lettore_.Avvia(ffplay, {"-nodisp", "-ss", "12", "a b.wav"}, 12000)) << lettore_.Errore();
    ASSERT_TRUE(EsisteEntro(ffplay + ".pronto", 5000));
    EXPECT_EQ(Argomenti(ffplay), std::vector<std::string>{"-nodisp -ss 12 a b.wav"});
    const pid_t pid = lettore_.Pid();
    EXPECT_EQ(lettore_.Stato(), StatoLettore::InRiproduzione);
    EXPECT_TRUE(lettore_.InEsecuzione());
    ora_ += 1500;
    EXPECT_EQ(lettore_.PosizioneMs(), 13500);
    lettore_.ContaDaOra();
    EXPECT_EQ(lettore_.PosizioneMs(), 12000);
    ora_ += 1500;
    EXPECT_EQ(lettore_.PosizioneMs(), 13500);

    lettore_.Pausa(true);
    EXPECT_EQ(lettore_.Stato(), StatoLettore::InPausa);
    EXPECT_TRUE(FermoEntro(pid, true, 2000));
    ora_ += 4000;  // time spent paused does not count
    EXPECT_EQ(lettore_.PosizioneMs(), 13500);
    lettore_.Pausa(true);
    EXPECT_EQ(lettore_.PosizioneMs(), 13500);

    lettore_.Pausa(false);
    EXPECT_EQ(lettore_.Stato(), StatoLettore::InRiproduzione);
    EXPECT_TRUE(FermoEntro(pid, false, 2000));
    ora_ += 500;
    EXPECT_EQ(lettore_.PosizioneMs(), 14000);
    EXPECT_EQ(lettore_.TrascorsiMs(), 2000u);
    lettore_.Pausa(false);  // resuming a playing player changes nothing
    EXPECT_EQ(lettore_.PosizioneMs(), 14000);

    lettore_.Ferma();
    EXPECT_EQ(lettore_.Stato(), StatoLettore::Fermo);
    EXPECT_FALSE(lettore_.Presente());
    EXPECT_TRUE(SparitoEntro(pid, 2000));
    EXPECT_TRUE(fs::exists(ffplay + ".fine"));
    ora_ += 3000;  // the position stays where it stopped
    lettore_.ContaDaOra();
    EXPECT_EQ(lettore_.PosizioneMs(), 14000);
    lettore_.Pausa(true);
    EXPECT_EQ(lettore_.Stato(), StatoLettore::Fermo);
}

// A paused player is let go before it is asked to end, so it ends by the request, not by force.
TEST_F(LettoreAnteprimaProva, StopInPausa) {
    const std::string ffplay = FintoLungo();
    ASSERT_TRUE(lettore_.Avvia(ffplay, {"x.wav"}));
    ASSERT_TRUE(EsisteEntro(ffplay + ".pronto", 5000));
    const pid_t pid = lettore_.Pid();
    lettore_.Pausa(true);
    ASSERT_TRUE(FermoEntro(pid, true, 2000));
    lettore_.Ferma();
    EXPECT_TRUE(SparitoEntro(pid, 2000));
    EXPECT_EQ(ContenutoFile(ffplay + ".fine"), "fine\n");
    EXPECT_EQ(lettore_.Stato(), StatoLettore::Fermo);
}

// A player that ends by itself keeps its state until its owner stops it; a seek runs the same
// program again from the new place.
TEST_F(LettoreAnteprimaProva, FinitoDaSoloESpostamento) {
    const std::string ffplay = Finto("exit 3");
    ASSERT_TRUE(lettore_.Avvia(ffplay, {"-autoexit", "x.wav"}));
    ASSERT_TRUE(lettore_.AttendiFine(5000));
    EXPECT_FALSE(lettore_.InEsecuzione());
    EXPECT_TRUE(lettore_.FinitoDaSolo());
    EXPECT_EQ(lettore_.Stato(), StatoLettore::InRiproduzione);
    EXPECT_EQ(lettore_.CodiceUscita(), 3);

    ora_ += 700;
    ASSERT_TRUE(lettore_.Sposta({"-ss", "40", "x.wav"}, 40000));
    ASSERT_TRUE(lettore_.AttendiFine(5000));
    EXPECT_EQ(Argomenti(ffplay), (std::vector<std::string>{"-autoexit x.wav", "-ss 40 x.wav"}));
    ora_ += 250;
    EXPECT_EQ(lettore_.PosizioneMs(), 40250);

    lettore_.Ferma();
    EXPECT_FALSE(lettore_.FinitoDaSolo());
    EXPECT_EQ(lettore_.CodiceUscita(), -1);
}

// A new start replaces the player still playing, at once.
TEST_F(LettoreAnteprimaProva, NuovoAvvioSostituisceIlPrecedente) {
    const std::string ffplay = FintoLungo();
    ASSERT_TRUE(lettore_.Avvia(ffplay, {"uno.wav"}));
    const pid_t primo = lettore_.Pid();
    ASSERT_TRUE(lettore_.Avvia(ffplay, {"due.wav"}, 5000));
    EXPECT_NE(lettore_.Pid(), primo);
    EXPECT_TRUE(SparitoEntro(primo, 2000));
    EXPECT_EQ(lettore_.PosizioneMs(), 5000);
    EXPECT_TRUE(lettore_.InEsecuzione());
}

// A missing player starts nothing and says why; the player that was playing is gone too.
TEST_F(LettoreAnteprimaProva, LettoreMancante) {
    const std::string ffplay = FintoLungo();
    ASSERT_TRUE(lettore_.Avvia(ffplay, {"x.wav"}));
    ASSERT_TRUE(EsisteEntro(ffplay + ".pronto", 5000));
    const pid_t pid = lettore_.Pid();
    EXPECT_FALSE(lettore_.Avvia(dir_.file("manca/ffplay"), {"x.wav"}));
    EXPECT_FALSE(lettore_.Errore().empty());
    EXPECT_FALSE(lettore_.Presente());
    EXPECT_EQ(lettore_.Pid(), -1);
    EXPECT_EQ(lettore_.Stato(), StatoLettore::Fermo);
    EXPECT_FALSE(lettore_.FinitoDaSolo());
    EXPECT_TRUE(lettore_.AttendiFine(0));
    EXPECT_TRUE(SparitoEntro(pid, 2000));
    EXPECT_FALSE(lettore_.Sposta({"x.wav"}, 1000));  // a seek looks for the same missing player
    EXPECT_EQ(Argomenti(ffplay).size(), 1u);
}

// A prepared player is held but runs nothing.
TEST_F(LettoreAnteprimaProva, Preparato) {
    lettore_.Prepara();
    EXPECT_TRUE(lettore_.Presente());
    EXPECT_FALSE(lettore_.Avviato());
    EXPECT_FALSE(lettore_.InEsecuzione());
    EXPECT_FALSE(lettore_.FinitoDaSolo());
    lettore_.Ferma();
    EXPECT_FALSE(lettore_.Presente());
}

}  // namespace
}  // namespace platform
