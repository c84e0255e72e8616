// The parallel tuning check of a renderer with stand-in renderers: the worker runs the check,
// the poll merges it and starts the renderer, a stop ends a probe's program at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "audio/verifica_render.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/midi_intonazione.h"
#include "soundfonts/registro_intonazione.h"
#include "soundfonts/worker_tune.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/processi_prova.h"
#include "support/programmi_finti.h"

namespace {

namespace fs = std::filesystem;

class WorkerTuneTest : public ::testing::Test {
protected:
    void SetUp() override {
        NuovaAnalisiIntonazione();
        TuneLog = [this](const std::string& riga) { righe.push_back(riga); };
        TuneContinua = nullptr;
        ffmpeg = ScriviProgrammaFinto(cartella.percorso(), "ffmpeg", "exit 1");
        TArrayEventi eventi = {Nota(0, 0, 60, 100, 0), Nota(480, 0, 60, 0, 1)};
        midi = cartella.file("ch1.mid");
        ScriviMidiFormato0(midi, 480, eventi);
    }
    void TearDown() override {
        FermaTutteIntonazioni();
        NuovaAnalisiIntonazione();
        TuneLog = nullptr;
    }

    // A renderer whose probes (at 16000 Hz) run `sonda` and whose real render records its
    // arguments, makes its stem and takes a moment.
    TRenderCanale Renderer(const std::string& sonda, const std::string& wav = "ch1.wav") {
        const std::string registro = cartella.file("render.txt");
        TRenderCanale r;
        r.Stem = cartella.file(wav);
        r.Eseguibile = ScriviProgrammaFinto(cartella.percorso(), "sfizz_render",
                                            "if [ \"$8\" = 16000 ]; then " + sonda + "; fi\necho \"$@\" > '" +
                                                registro + "'\n: > \"$6\"\nsleep 0.3");
        r.Argomenti = {"--sfz", cartella.file("banco.sfz"), "--midi", midi, "--wav", cartella.file(wav),
                       "--samplerate", "48000", "--use-eot"};
        r.Opzioni.catturaUscita = false;
        r.Processo = std::make_unique<platform::Processo>();
        return r;
    }

    bool Attendi(TRenderCanale& r, int ms) {
        for (int i = 0; i < ms / 5; ++i) {
            if (!RenderIntonazioneInCorso(r)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    CartellaTest cartella;
    std::string ffmpeg;
    std::string midi;
    std::vector<std::string> righe;
};

TEST_F(WorkerTuneTest, PollMergesTheCheckAndStartsTheRenderer) {
    TRenderCanale r = Renderer("exit 3");
    // Without a worker the poll is the renderer's own running state.
    EXPECT_FALSE(RenderIntonazioneInCorso(r));
    AvviaIntonazioneParallela(r, ffmpeg, 0, false);
    EXPECT_FALSE(r.Processo->Avviato());  // not beside the check: only once it is done
    EXPECT_EQ(IndiceWorkerTune(r), 0);
    EXPECT_THROW(AvviaIntonazioneParallela(r, ffmpeg, 0, false), std::runtime_error);
    EXPECT_TRUE(RenderIntonazioneInCorso(r));
    ASSERT_TRUE(Attendi(r, 20000));
    EXPECT_EQ(IndiceWorkerTune(r), -1);

    // The worker's lines reached the GUI thread's log only at the merge, in order.
    ASSERT_FALSE(righe.empty());
    EXPECT_EQ(righe.front(), "intonazione: ch1: controllo strumento banco.sfz, 1 altezze a velocity 64 e 100, centro su "
                             "13 finestre");
    EXPECT_EQ(righe.back().rfind("intonazione: tempo controllo canale parallelo ", 0), 0u);
    // Registered for the ensemble diagnosis, then started with its own command.
    ASSERT_EQ(RenderRegistrati.size(), 1u);
    EXPECT_EQ(RenderRegistrati[0].Wav, cartella.file("ch1.wav"));
    std::ifstream registro(cartella.file("render.txt"));
    std::string comando;
    std::getline(registro, comando);
    EXPECT_NE(comando.find("--samplerate 48000"), std::string::npos);
    EXPECT_TRUE(r.Processo->Finito());
    // A worker merged already is gone: stopping it does nothing.
    FermaIntonazioneParallela(r);
}

// The renderer starts beside its check; stopping the check stops it too and deletes its stem.
TEST_F(WorkerTuneTest, StopMidProbeEndsItsProgramAndTheRenderStartedBesideIt) {
    const std::string segno = cartella.file("in_sonda");
    TRenderCanale r = Renderer("touch '" + segno + "'; sleep 30");
    AvviaIntonazioneParallela(r, ffmpeg, 0, true);
    // Wait until the probe's program runs.
    bool inSonda = false;
    for (int i = 0; i < 400 && !inSonda; ++i) {
        inSonda = fs::exists(segno);
        if (!inSonda) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(inSonda);
    const auto inizio = std::chrono::steady_clock::now();
    FermaIntonazioneParallela(r);
    EXPECT_LT(std::chrono::steady_clock::now() - inizio, std::chrono::seconds(5));
    EXPECT_EQ(IndiceWorkerTune(r), -1);
    EXPECT_FALSE(RenderIntonazioneInCorso(r));
    EXPECT_TRUE(r.Processo->Avviato());
    EXPECT_FALSE(r.Processo->InEsecuzione());
    EXPECT_FALSE(fs::exists(cartella.file("ch1.wav")));
    // A stopped worker's lines are dropped.
    EXPECT_TRUE(righe.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(ProcessiRimasti(cartella.percorso().string()).empty());
}

// Two renders of the same bank and song ask for the same probes: each is rendered once, and
// both checks log what the probe wrote, whichever worker rendered it.
TEST_F(WorkerTuneTest, TheSameProbeOnTwoWorkersIsRenderedOnce) {
    const std::string conta = cartella.file("sonde.txt");
    TRenderCanale a = Renderer("echo x >> '" + conta + "'; sleep 0.2; echo 'error: prova'; exit 3", "a.wav");
    TRenderCanale b = Renderer("echo x >> '" + conta + "'; sleep 0.2; echo 'error: prova'; exit 3", "b.wav");
    AvviaIntonazioneParallela(a, ffmpeg, 0, false);
    AvviaIntonazioneParallela(b, ffmpeg, 0, false);
    ASSERT_TRUE(Attendi(a, 20000));
    ASSERT_TRUE(Attendi(b, 20000));
    // One pitch at two velocities.
    std::ifstream in(conta);
    int sonde = 0;
    for (std::string riga; std::getline(in, riga);) ++sonde;
    EXPECT_EQ(sonde, 2);
    const auto quante = [&](const std::string& testo) {
        return std::count_if(righe.begin(), righe.end(), [&](const std::string& r) { return r.find(testo) != std::string::npos; });
    };
    EXPECT_EQ(quante("prova motore non valida: error: prova"), 4);
    EXPECT_EQ(quante("ch1 nota60 velocity64: dato non affidabile"), 2);
    EXPECT_EQ(quante("ch1 nota60 velocity100: dato non affidabile"), 2);
}

// A worker stopped while it renders a probe another worker waits for leaves the probe to the
// waiting one, which renders it itself and completes its check.
TEST_F(WorkerTuneTest, AProbeLeftByAStoppedWorkerIsRenderedByTheWaitingOne) {
    const std::string primo = cartella.file("primo");
    const std::string conta = cartella.file("sonde.txt");
    const std::string sonda = "if [ ! -e '" + primo + "' ]; then touch '" + primo + "'; sleep 30; fi; echo x >> '" +
                              conta + "'; exit 3";
    TRenderCanale a = Renderer(sonda, "a.wav");
    TRenderCanale b = Renderer(sonda, "b.wav");
    AvviaIntonazioneParallela(a, ffmpeg, 0, false);
    bool inSonda = false;
    for (int i = 0; i < 400 && !inSonda; ++i) {
        inSonda = !ProcessiRimasti(cartella.percorso().string()).empty();
        if (!inSonda) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(inSonda);
    AvviaIntonazioneParallela(b, ffmpeg, 0, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    FermaIntonazioneParallela(a);
    ASSERT_TRUE(Attendi(b, 20000));
    std::ifstream in(conta);
    int sonde = 0;
    for (std::string riga; std::getline(in, riga);) ++sonde;
    EXPECT_EQ(sonde, 2);
    ASSERT_FALSE(righe.empty());
    EXPECT_EQ(righe.back().rfind("intonazione: tempo controllo canale parallelo ", 0), 0u);
    EXPECT_TRUE(ProcessiRimasti(cartella.percorso().string()).empty());
}

}  // namespace
