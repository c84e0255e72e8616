/*
 * Tests the preview player by comparing three views of each run: the job state it changes, the
 * window callbacks it makes and the ffplay process it holds. A test starts playback with
 * AvviaRiproduzione, or sets InRiproduzione by hand, then calls TimerTempoTimer itself, because
 * the recorded Timer callback only notes a flag and nothing ticks on its own. Time comes from a
 * counter the test advances, except where the real ffplay must run to its end. A shell script
 * stands in for ffplay where the command line or a fixed behaviour matters. The ffplay path and
 * the mixer state are globals, so the fixture puts them back after each test.
 */
#include "pipeline/lettore_preascolto.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/stato_mixer.h"
#include "services/percorsi_programmi.h"
#include "support/ambiente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/processi_prova.h"
#include "support/programmi_finti.h"
#include "support/wav_builder.h"

namespace fs = std::filesystem;

namespace {

// The window as the player sees it: what it was told, and a clock the test moves.
struct FinestraRegistrata {
    // These lists keep the whole history of their callbacks, so a test can check the last value
    // with back() and also how many times the callback ran.
    std::vector<std::string> Tempi;
    std::vector<std::string> Stati;
    std::vector<bool> Occupato;
    std::vector<double> Sync;
    bool TimerAttivo = false;
    // Read when Callback() builds its functions, so a test must set it before the first call that
    // takes them.
    bool OrologioVero = false;
    // Milliseconds: adding 1200 moves playback by 1.2 s. The start is not zero, so a start tick
    // that was never set cannot pass for a right one.
    uint64_t Ora = 50000;

    // The functions capture this recorder, so it must outlive them. Building a new set for each
    // call loses nothing, because every set writes to the same fields.
    TFinestraLettore Callback() {
        TFinestraLettore f;
        f.Tempo = [this](const std::string& t) { Tempi.push_back(t); };
        f.Stato = [this](const std::string& t) { Stati.push_back(t); };
        f.AggiornaStato = [this](bool o) { Occupato.push_back(o); };
        f.Timer = [this](bool a) { TimerAttivo = a; };
        f.AggiornaTestiSync = [this](double s) { Sync.push_back(s); };
        if (!OrologioVero) f.Adesso = [this] { return Ora; };
        return f;
    }
};

class LettorePreascolto : public ::testing::Test {
protected:
    void SetUp() override {
        // ffplay opens its sound output through SDL, and the dummy driver lets it play on a
        // machine without a sound card.
        ambiente_.Imposta("SDL_AUDIODRIVER", "dummy");
        ReimpostaStatoAudioMixer();
    }
    void TearDown() override {
        // The player is stopped first, because a test that ended at a failed ASSERT may still have
        // a 30-second script or a real ffplay running.
        ForzaTerminazioneProcesso(stato_, {});
        PathFFplay = pathPrima_;
        ReimpostaStatoAudioMixer();
    }
    // A silent mono WAV of whole seconds.
    std::string Wav(const std::string& nome, int secondi) {
        TFormatoWavProva formato;
        formato.Canali = 1;
        formato.Frequenza = 8000;
        const std::string percorso = dir_.file(nome);
        // The cast comes before the product, so the sample count is worked out in size_t: 3
        // seconds give 24000 samples.
        ScriviWavProva(percorso, formato, std::vector<double>(static_cast<size_t>(secondi) * 8000, 0.0));
        return percorso;
    }
    // An ffplay that appends its arguments, one line per run, to "<itself>.argomenti", then
    // does what `poi` says.
    std::string FFplayFinto(const std::string& poi) {
        // Inside the script $0 is its own path, so the register lies beside it and does not exist
        // until the first run; tests use its absence as proof that nothing started. With `exec
        // sleep 30` as `poi`, the shell becomes the sleep, and the recorded pid is that of the
        // process that must go.
        PathFFplay = ScriviProgrammaFinto(dir_.percorso() / "bin", "ffplay", "echo \"$*\" >> \"$0.argomenti\"\n" + poi);
        return PathFFplay + ".argomenti";
    }
    // An unreadable file gives an empty list, so calling back() on the result needs at least one
    // recorded run.
    static std::vector<std::string> Righe(const std::string& percorso) {
        std::vector<std::string> righe;
        std::ifstream f(percorso);
        for (std::string r; std::getline(f, r);) righe.push_back(r);
        return righe;
    }
    // Ticks on the real clock until playback stops or the limit passes.
    bool FermoEntro(int ms) {
        // The limit is counted in rounds of 50 ms: 15000 gives 300 ticks, and the time the ticks
        // take comes on top.
        for (int i = 0; i < ms / 50 && stato_.InRiproduzione; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            TimerTempoTimer(stato_, finestra_.Callback());
        }
        return !stato_.InRiproduzione;
    }

    // Declared first and so destroyed last: the folder is still there while the other members are
    // torn down.
    CartellaTest dir_;
    AmbienteProva ambiente_;
    DialoghiFinti dialoghi_;
    TStatoJobBrevinto stato_;
    FinestraRegistrata finestra_;
    // Initialised when the fixture is built, before a test body can change the global path.
    std::string pathPrima_ = PathFFplay;
};

TEST(TestoTempo, MinutiESecondiConLoSpostamento) {
    struct TCaso {
        double Offset;
        int32_t Corrente;
        int32_t Durata;
        const char* Atteso;
    };
    // The rounded offset is added to both times: 120.4 becomes 120, so 5 and 60 show as 125 s and
    // 180 s. Minutes do not roll over into hours, hence 100:00 for 6000 s.
    const TCaso casi[] = {
        {0.0, 0, 0, "00:00 / 00:00"},
        {0.0, 65, 200, "01:05 / 03:20"},
        {120.4, 5, 60, "02:05 / 03:00"},  // a quick window starting 120.4 s into the song
        {0.0, 6000, 6000, "100:00 / 100:00"},
        {0.5, 0, 0, "00:00 / 00:00"},  // the offset is rounded half to even
        {1.5, 0, 0, "00:02 / 00:02"},
    };
    for (const TCaso& c : casi)
        EXPECT_EQ(TestoTempo(c.Offset, c.Corrente, c.Durata), c.Atteso) << c.Offset << " " << c.Corrente;
}

// Where a seek starts ffplay, and that the seek buttons wait for a playing preview.
TEST_F(LettorePreascolto, SeekSulComandoDiFFplay) {
    const std::string argomenti = FFplayFinto("exit 0");
    const std::string wav = Wav("brano.wav", 1);
    // A file is chosen but InRiproduzione is still false, so the move below must leave both the
    // process and the register absent.
    stato_.FilePreascolto = wav;
    SpostaRiproduzione(stato_, finestra_.Callback(), 30);
    EXPECT_FALSE(stato_.ProcessoFFplay.Presente());
    EXPECT_FALSE(fs::exists(argomenti));

    struct TCaso {
        int32_t Bersaglio;
        int32_t Durata;
        int32_t Inizio;
    };
    // The target is held between 0 and the last whole second: 250 of 100 gives 99, and 5 of 1
    // gives 0. A length of 0 means unknown, so 250 then has no upper bound and stays.
    const TCaso casi[] = {
        {-12, 100, 0}, {0, 100, 0}, {40, 100, 40}, {100, 100, 99}, {250, 100, 99}, {250, 0, 250}, {5, 1, 0},
    };
    // It stays true although each script run ends at once, because no timer tick runs in this test
    // to notice the end.
    stato_.InRiproduzione = true;
    for (const TCaso& c : casi) {
        SCOPED_TRACE(std::to_string(c.Bersaglio) + " of " + std::to_string(c.Durata));
        stato_.DurataRiproduzioneSec = c.Durata;
        // The clock moves before each seek, so the start tick checked below can only come from
        // that seek.
        finestra_.Ora += 1000;
        SeekPreview(stato_, finestra_.Callback(), c.Bersaglio);
        ASSERT_TRUE(stato_.ProcessoFFplay.Presente());
        // Waiting for the script to end guarantees that its line is in the register before it is
        // read.
        ASSERT_TRUE(stato_.ProcessoFFplay.AttendiFine(5000));
        EXPECT_EQ(stato_.SecondoInizioRiproduzione, c.Inizio);
        EXPECT_EQ(stato_.TickAvvioRiproduzione, finestra_.Ora);
        EXPECT_TRUE(finestra_.TimerAttivo);
        EXPECT_TRUE(stato_.InRiproduzione);
        EXPECT_EQ(stato_.FilePreascolto, wav);
        EXPECT_EQ(stato_.DurataRiproduzioneSec, c.Durata);
        // The start option appears only for a start above zero: 40 gives `-ss 40`, while 0 leaves
        // it out.
        const std::string atteso = std::string("-nodisp -autoexit -loglevel quiet ") +
                                   (c.Inizio > 0 ? "-ss " + std::to_string(c.Inizio) + " " : "") + wav;
        EXPECT_EQ(Righe(argomenti).back(), atteso);
    }
    // The buttons move from the clock's position.
    stato_.DurataRiproduzioneSec = 0;
    stato_.SecondoCorrente = 50;
    SpostaRiproduzione(stato_, finestra_.Callback(), -30);
    ASSERT_TRUE(stato_.ProcessoFFplay.AttendiFine(5000));
    EXPECT_EQ(stato_.SecondoInizioRiproduzione, 20);
    // 10 - 30 is -20, which is held at 0, so the command below has no start option.
    stato_.SecondoCorrente = 10;
    SpostaRiproduzione(stato_, finestra_.Callback(), -30);
    ASSERT_TRUE(stato_.ProcessoFFplay.AttendiFine(5000));
    EXPECT_EQ(Righe(argomenti).back(), "-nodisp -autoexit -loglevel quiet " + wav);
    EXPECT_TRUE(dialoghi_.Chiamate.empty());
}

// The clock follows the time from the run's start and stops playback at the known length.
TEST_F(LettorePreascolto, OrologioFinoAllaDurata) {
    // The script outlasts the test, so the stop at three seconds can only come from the clock.
    FFplayFinto("exec sleep 30");
    const std::string wav = Wav("brano.wav", 3);
    StatoAudioMixer.Anteprima.AnteprimaOffsetSec = 120.4;
    const TAvvioRiproduzione avvio = AvviaRiproduzione(stato_, finestra_.Callback(), wav, "ffplay riproduce");
    ASSERT_TRUE(avvio.Avviata()) << avvio.Errore;
    ASSERT_TRUE(stato_.ProcessoFFplay.Presente());
    // The pid is copied now because the state holds no process after the stop, while the test must
    // still check that this one has gone.
    const pid_t pid = stato_.ProcessoFFplay.Pid();
    EXPECT_TRUE(stato_.InRiproduzione);
    EXPECT_EQ(stato_.DurataRiproduzioneSec, 3);  // from ffprobe
    EXPECT_EQ(stato_.TickAvvioRiproduzione, 50000u);
    EXPECT_TRUE(finestra_.TimerAttivo);
    EXPECT_EQ(finestra_.Occupato, std::vector<bool>{true});
    EXPECT_EQ(finestra_.Tempi.back(), "02:00 / 02:03");
    EXPECT_EQ(finestra_.Stati.back(), "Riproduzione preascolto...");

    // At 1200 ms the displayed second is cut to 1, while the text sync receives the exact 1.2.
    finestra_.Ora += 1200;
    TimerTempoTimer(stato_, finestra_.Callback());
    EXPECT_EQ(stato_.SecondoCorrente, 1);
    EXPECT_EQ(finestra_.Tempi.back(), "02:01 / 02:03");
    ASSERT_EQ(finestra_.Sync.size(), 1u);
    EXPECT_DOUBLE_EQ(finestra_.Sync[0], 1.2);

    // 1200 + 1800 is exactly 3000 ms: reaching the length is enough to stop, and that tick sends
    // no further sync, so its list stays at one entry.
    finestra_.Ora += 1800;
    TimerTempoTimer(stato_, finestra_.Callback());
    EXPECT_FALSE(stato_.InRiproduzione);
    EXPECT_FALSE(stato_.ProcessoFFplay.Presente());
    EXPECT_TRUE(SparitoEntro(pid, 2000));
    EXPECT_FALSE(finestra_.TimerAttivo);
    EXPECT_EQ(finestra_.Sync.size(), 1u);
    EXPECT_EQ(finestra_.Occupato.back(), false);
    EXPECT_EQ(finestra_.Stati.back(), "");
    EXPECT_EQ(finestra_.Tempi.back(), "02:00 / 02:00");  // the offset stays for a playing window
    EXPECT_TRUE(stato_.FilePreascolto.empty());
    EXPECT_TRUE(fs::exists(wav));  // only the single-channel preview deletes its WAV

    // A tick after the stop only switches the timer off.
    finestra_.TimerAttivo = true;
    TimerTempoTimer(stato_, finestra_.Callback());
    EXPECT_FALSE(finestra_.TimerAttivo);
}

// Without a known length only the end of ffplay stops the clock.
TEST_F(LettorePreascolto, FFplayVeroFinisceDaSolo) {
    PathFFplay.clear();
    finestra_.OrologioVero = true;
    const std::string wav = Wav("breve.wav", 1);
    const TAvvioRiproduzione avvio = AvviaRiproduzione(stato_, finestra_.Callback(), wav, "preascolto");
    ASSERT_TRUE(avvio.Avviata()) << avvio.Errore;
    EXPECT_EQ(stato_.DurataRiproduzioneSec, 1);
    const pid_t pid = stato_.ProcessoFFplay.Pid();
    // The length found at the start is wiped, so the one-second limit cannot end this run.
    stato_.DurataRiproduzioneSec = 0;
    ASSERT_TRUE(FermoEntro(15000));
    EXPECT_TRUE(Sparito(pid));
    EXPECT_FALSE(stato_.ProcessoFFplay.Presente());
    EXPECT_FALSE(finestra_.TimerAttivo);
    EXPECT_EQ(finestra_.Tempi.back(), "00:00 / 00:00");
}

// Stop during playback of the single-channel preview and of an engine-0 build.
TEST_F(LettorePreascolto, StopNonLasciaProcessiNeFile) {
    // An empty path leaves the player to find ffplay itself. The 30-second file keeps the 4-second
    // tick below well short of the natural end.
    PathFFplay.clear();
    const std::string wav = Wav("canale.wav", 30);
    const std::string midi = dir_.file("lavoro.mid");
    std::ofstream(midi) << "x";
    TOpzioniRiproduzione opzioni;
    opzioni.EliminaFile = true;
    opzioni.TestoStato = "Riproduzione preascolto canale...";
    ASSERT_TRUE(AvviaRiproduzione(stato_, finestra_.Callback(), wav, "ffplay riproduce", opzioni).Avviata());
    EXPECT_EQ(finestra_.Stati.back(), "Riproduzione preascolto canale...");
    const pid_t pid = stato_.ProcessoFFplay.Pid();
    stato_.MidiTempPreascolto = midi;
    // This tick brings the current second to 4, so the zero checked after the stop shows a real
    // reset.
    finestra_.Ora += 4000;
    TimerTempoTimer(stato_, finestra_.Callback());
    ASSERT_TRUE(stato_.InRiproduzione);

    FermaPreascolto(stato_, finestra_.Callback());
    EXPECT_TRUE(SparitoEntro(pid, 2000));
    EXPECT_TRUE(stato_.RichiestaAnnullo);
    EXPECT_FALSE(stato_.InRiproduzione);
    EXPECT_FALSE(fs::exists(wav));
    EXPECT_FALSE(fs::exists(midi));
    EXPECT_TRUE(stato_.MidiTempPreascolto.empty());
    EXPECT_FALSE(stato_.EliminaFilePreascolto);
    EXPECT_EQ(stato_.SecondoCorrente, 0);
    EXPECT_EQ(finestra_.Tempi.back(), "00:00 / 00:00");
    EXPECT_EQ(finestra_.Occupato.back(), false);
    EXPECT_EQ(finestra_.Stati.back(), "");
}

// A player that cannot be started: playback reports it, a seek shows it and the clock goes on.
TEST_F(LettorePreascolto, FFplayCheNonParte) {
    PathFFplay = dir_.file("ffplay");
    std::ofstream(PathFFplay) << "not a program";
    // Without an execute bit the file cannot be run by any user, so the start itself fails.
    chmod(PathFFplay.c_str(), 0644);
    const std::string wav = Wav("brano.wav", 2);
    const TAvvioRiproduzione avvio = AvviaRiproduzione(stato_, finestra_.Callback(), wav, "preascolto");
    EXPECT_EQ(avvio.Esito, TEsitoRiproduzione::ErroreAvvio);
    EXPECT_FALSE(avvio.Errore.empty());
    EXPECT_FALSE(stato_.ProcessoFFplay.Presente());
    EXPECT_FALSE(stato_.InRiproduzione);
    EXPECT_FALSE(finestra_.TimerAttivo);
    EXPECT_TRUE(dialoghi_.Chiamate.empty());

    // Set by hand, since the failed start left it false and a seek acts only during playback.
    stato_.InRiproduzione = true;
    SeekPreview(stato_, finestra_.Callback(), 1);
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    // Searching backwards from position 0 makes this a prefix test. Only the first 20 bytes of the
    // start error are compared, so the rest of the two messages may differ.
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo.rfind("Errore seek: " + avvio.Errore.substr(0, 20), 0), 0u)
        << dialoghi_.Chiamate[0].Testo;
    EXPECT_FALSE(stato_.ProcessoFFplay.Presente());
    EXPECT_TRUE(stato_.InRiproduzione);
    // The new start second is recorded even though no player started, so the clock goes on from 1.
    EXPECT_EQ(stato_.SecondoInizioRiproduzione, 1);
}

// The measuring run prepares the player without starting it; the next tick ends playback.
TEST_F(LettorePreascolto, SoloPreparazione) {
    const std::string argomenti = FFplayFinto("exit 0");
    TOpzioniRiproduzione opzioni;
    opzioni.SoloPreparazione = true;
    ASSERT_TRUE(AvviaRiproduzione(stato_, finestra_.Callback(), Wav("m.wav", 2), "misura", opzioni).Avviata());
    ASSERT_TRUE(stato_.ProcessoFFplay.Presente());
    EXPECT_FALSE(stato_.ProcessoFFplay.Avviato());
    EXPECT_TRUE(stato_.InRiproduzione);
    // The test clock has not moved, so the two-second length is not reached; what ends playback is
    // the prepared process that never ran.
    TimerTempoTimer(stato_, finestra_.Callback());
    EXPECT_FALSE(stato_.InRiproduzione);
    EXPECT_FALSE(fs::exists(argomenti));
}

}  // namespace
