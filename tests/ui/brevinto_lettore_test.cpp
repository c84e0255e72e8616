/*
 * Drives the real window through its player controls and watches both the widgets and the child
 * process behind them. Playback is started by handing the window's Job and the player view from
 * Lettore to AvviaRiproduzione; Job then carries the process and the playing flag that the checks
 * read. The program that plays is taken from the global PathFFplay, which some tests point at a
 * small script so that the run is predictable. Timer ticks and queued calls take effect only while
 * events are processed, so the tests that depend on them run the event loop themselves.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "audio/stato_mixer.h"
#include "midi/stato_midi.h"
#include "pipeline/stima_preascolto.h"
#include "platform/cede_ui.h"
#include "services/percorsi_programmi.h"
#include "services/stato_servizi.h"
#include "support/ambiente_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/processi_prova.h"
#include "support/programmi_finti.h"
#include "support/stati_moduli.h"
#include "support/wav_builder.h"
#include "ui/brevinto.h"

namespace fs = std::filesystem;

namespace {

// The window in a home of its own, playing through the real ffplay on a silent audio device.
class LettoreBrevinto : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any player starts, because a child process receives the environment as it is
        // at its launch.
        ambiente_.Imposta("SDL_AUDIODRIVER", "dummy");
        ReimpostaStatoServizi();
        ReimpostaStatoStimaPreascolto();
        finestra_ = std::make_unique<TFbrevinto>();
    }
    void TearDown() override {
        // The window goes first, so its destruction still runs with the test's hook and player
        // path; the globals are put back after it.
        finestra_.reset();
        HookCedeUI = nullptr;
        PathFFplay = pathPrima_;
        ReimpostaStatiModuli();
    }
    template <typename T>
    T* Trova(const char* nome) {
        // A missing child is recorded as a failure but null is still returned, since the fatal
        // ASSERT macros cannot be used in a function that returns a value.
        T* w = finestra_->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    std::string Wav(const std::string& nome, int secondi) {
        TFormatoWavProva formato;
        formato.Canali = 1;
        formato.Frequenza = 8000;
        const std::string percorso = dir_.file(nome);
        // One channel at 8000 samples a second makes the length exact: 1 second is 8000 silent
        // samples, 30 seconds are 240000.
        ScriviWavProva(percorso, formato, std::vector<double>(static_cast<size_t>(secondi) * 8000, 0.0));
        return percorso;
    }
    TStatoJobBrevinto& Job() { return finestra_->Job; }

    // Declared before casa_, which is built from its path; members are destroyed in reverse, so
    // the folder object outlives it.
    CartellaTest dir_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::unique_ptr<TFbrevinto> finestra_;
    // Copied when the fixture is constructed, before a test body can change the global, so
    // TearDown can restore it.
    std::string pathPrima_ = PathFFplay;
};

TEST_F(LettoreBrevinto, ControlliDelLettore) {
    EXPECT_EQ(Trova<QLabel>("l_tempo")->text().toStdString(), "00:00");
    EXPECT_EQ(Trova<QPushButton>("bt_indietro30")->text().toStdString(), "<< 30 sec");
    EXPECT_EQ(Trova<QPushButton>("bt_avanti30")->text().toStdString(), ">> 30 sec");
    auto* timer = Trova<QTimer>("TimerTempo");
    EXPECT_EQ(timer->interval(), 500);
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(Trova<QPushButton>("bt_indietro30")->isEnabled());
    EXPECT_FALSE(Trova<QPushButton>("bt_avanti30")->isEnabled());
}

// Idle: the seek buttons start nothing; Stop still resets the clock and frees the inputs.
TEST_F(LettoreBrevinto, DaFermo) {
    // In the script $0 is its own path, so a run leaves a marker at PathFFplay + ".avviato", the
    // file looked for below.
    PathFFplay = ScriviProgrammaFinto(dir_.percorso() / "bin", "ffplay", "touch \"$0.avviato\"");
    Job().FilePreascolto = Wav("brano.wav", 1);
    // Qt ignores click() on a disabled button. Enabling it by force lets the click reach the
    // handler, which must itself refuse to seek while nothing plays.
    Trova<QPushButton>("bt_avanti30")->setEnabled(true);
    Trova<QPushButton>("bt_avanti30")->click();
    Trova<QPushButton>("bt_indietro30")->setEnabled(true);
    Trova<QPushButton>("bt_indietro30")->click();
    EXPECT_FALSE(Job().ProcessoFFplay.Presente());
    EXPECT_FALSE(fs::exists(PathFFplay + ".avviato"));

    finestra_->AggiornaStato(true);
    // Some text has to be there first, or the empty label after Stop would prove nothing.
    Trova<QLabel>("Label10")->setText(QStringLiteral("Preascolto Studio: Rendering canali..."));
    Trova<QPushButton>("bt_stoppreascolta")->click();
    EXPECT_TRUE(Job().RichiestaAnnullo);
    EXPECT_EQ(Trova<QLabel>("l_tempo")->text().toStdString(), "00:00 / 00:00");
    EXPECT_TRUE(Trova<QLabel>("Label10")->text().isEmpty());
    EXPECT_TRUE(Trova<QPushButton>("bt_creafileaudio")->isEnabled());
    EXPECT_FALSE(Trova<QPushButton>("bt_avanti30")->isEnabled());
}

// A short WAV plays to its end on the window's own timer; closing stops a longer one.
TEST_F(LettoreBrevinto, RiproduzioneEChiusura) {
    PathFFplay.clear();
    ASSERT_TRUE(
        AvviaRiproduzione(Job(), finestra_->Lettore->FinestraLettore(), Wav("breve.wav", 1), "preascolto").Avviata());
    EXPECT_EQ(Trova<QLabel>("Label10")->text().toStdString(), "Riproduzione preascolto...");
    EXPECT_EQ(Trova<QLabel>("l_tempo")->text().toStdString(), "00:00 / 00:01");
    EXPECT_TRUE(Trova<QTimer>("TimerTempo")->isActive());
    EXPECT_TRUE(Trova<QPushButton>("bt_avanti30")->isEnabled());
    EXPECT_FALSE(Trova<QPushButton>("bt_creafileaudio")->isEnabled());
    // Kept aside while the player runs, because its disappearance is checked after Job has
    // finished with it.
    pid_t pid = Job().ProcessoFFplay.Pid();
    // At most 300 rounds of 50 ms, so a player that never ends fails the test after about 15
    // seconds instead of hanging it. Without processEvents the window's timer could not fire and
    // the end would go unnoticed.
    for (int i = 0; i < 300 && Job().InRiproduzione; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(Job().InRiproduzione);
    EXPECT_TRUE(SparitoEntro(pid, 2000));
    EXPECT_FALSE(Trova<QTimer>("TimerTempo")->isActive());
    EXPECT_TRUE(Trova<QPushButton>("bt_creafileaudio")->isEnabled());

    // Thirty seconds of audio far exceed the 2 seconds allowed below, so the process can only
    // vanish in time because closing stopped it.
    ASSERT_TRUE(
        AvviaRiproduzione(Job(), finestra_->Lettore->FinestraLettore(), Wav("lungo.wav", 30), "preascolto").Avviata());
    pid = Job().ProcessoFFplay.Pid();
    finestra_->FormClose();
    EXPECT_TRUE(SparitoEntro(pid, 2000));
    EXPECT_FALSE(Job().InRiproduzione);
    EXPECT_TRUE(Job().RichiestaAnnullo);
    EXPECT_TRUE(Trova<QLabel>("Label10")->text().isEmpty());
}

// The end of the program stops the player and forgets the window.
TEST_F(LettoreBrevinto, UscitaDalProgramma) {
    // With exec the shell becomes the sleep itself, so the pid held by Job is the one to stop and
    // no grandchild is left behind.
    PathFFplay = ScriviProgrammaFinto(dir_.percorso() / "bin", "ffplay", "exec sleep 30");
    ASSERT_TRUE(
        AvviaRiproduzione(Job(), finestra_->Lettore->FinestraLettore(), Wav("brano.wav", 5), "preascolto").Avviata());
    const pid_t pid = Job().ProcessoFFplay.Pid();
    // The exit routine takes no argument and reaches the window through this global. The fixture
    // still owns the window, so Job can be read after the pointer is cleared.
    FBrevinto = finestra_.get();
    TerminaProcessiAllUscita();
    EXPECT_EQ(FBrevinto, nullptr);
    EXPECT_TRUE(SparitoEntro(pid, 2000));
    EXPECT_FALSE(Job().InRiproduzione);
}

// The restart waits for the event loop, stops playback, then runs "Pre-Ascolta".
TEST_F(LettoreBrevinto, RilancioAccodato) {
    PathFFplay = ScriviProgrammaFinto(dir_.percorso() / "bin", "ffplay", "exec sleep 30");
    ASSERT_TRUE(
        AvviaRiproduzione(Job(), finestra_->Lettore->FinestraLettore(), Wav("brano.wav", 5), "preascolto").Avviata());
    int chiamate = 0;
    // Starts true so that a hook that never runs also fails the check.
    bool suonavaAncora = true;
    finestra_->Lettore->HookPreascolta = [&] {
        ++chiamate;
        suonavaAncora = Job().InRiproduzione;
    };
    finestra_->Lettore->AccodaRilancioPreascolto();
    // Queuing must change nothing by itself: the hook has not run and the song still plays until
    // events are processed.
    EXPECT_EQ(chiamate, 0);
    EXPECT_TRUE(Job().InRiproduzione);
    QCoreApplication::processEvents();
    EXPECT_EQ(chiamate, 1);
    EXPECT_FALSE(suonavaAncora);
    EXPECT_FALSE(Job().ProcessoFFplay.Presente());

    // The hook captures local variables by reference and the window outlives this function, so it
    // must be removed before they go out of scope.
    finestra_->Lettore->HookPreascolta = nullptr;
    finestra_->Lettore->RilanciaPreascoltoAuto(0);  // nothing to start while unset
    EXPECT_FALSE(Job().InRiproduzione);
}

TEST_F(LettoreBrevinto, StatoInRossoConBanchiMancanti) {
    auto* stato = Trova<QLabel>("Label10");
    // Read before the warning turns the label red, to compare with the colour restored at the end.
    const QColor proprio = stato->palette().color(QPalette::WindowText);
    StatoStimaPreascolto().SoundFontMancantiPreascolto = "ch2 (a.sf2)";
    // The call does two things: it returns the warning text and recolours the label, so each call
    // is followed by a check of the colour.
    EXPECT_EQ(finestra_->Lettore->TestoAvanzamentoPreascolto(), " - ATTENZIONE: SoundFont non trovato: ch2 (a.sf2)");
    EXPECT_EQ(stato->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    StatoStimaPreascolto().SoundFontMancantiPreascolto.clear();
    EXPECT_EQ(finestra_->Lettore->TestoAvanzamentoPreascolto(), "");
    EXPECT_EQ(stato->palette().color(QPalette::WindowText).rgb(), proprio.rgb());
}

}  // namespace
