// The "Inventa da audio" window offscreen, with a stand-in engine whose python answers the
// weights status as the test says and fails (or waits to be stopped) at every other run.
#include "ai/qt/inventa_audio.h"
#include "ai/qt/ascolto_inventa.h"
#include "ai/qt/comandi_inventa.h"
#include "ai/qt/ingresso_inventa.h"
#include "ai/qt/licenze_inventa.h"
#include "ai/qt/stato_inventa.h"
#include "ai/qt/stile_inventa.h"
#include "ai/qt/titolo_inventa.h"
#include "ai/qt/variazione_inventa.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ai/inventa_testi.h"
#include "ai/motore_ia.h"
#include "ai/qt/inventa_licenze.h"
#include "ai/qt/inventa_testi.h"
#include "platform/chiamata_gui.h"
#include "platform/processo.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/controlli.h"
#include "services/cartelle.h"
#include "services/lingua.h"
#include "services/percorsi_programmi.h"
#include "support/ambiente_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/processi_prova.h"
#include "support/programmi_finti.h"
#include "support/wav_builder.h"

namespace {

namespace fs = std::filesystem;
using platform::RispostaMessaggio;

// One letter of /proc/<pid>/stat: R, S, T (stopped) ...
void Attendi(const std::function<bool()>& condizione, int ms = 20000) {
    // Each turn drains the Qt event queue, so that results a worker hands to the GUI thread can
    // change the condition, then sleeps 5 ms. Running out of time returns just like success: the
    // caller has to check the condition again. A condition that is constantly false makes this a
    // timed pause with the events still running.
    QElapsedTimer t;
    t.start();
    while (!condizione() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Sets access and modification time to the same second, so that tests can order files by age
// without sleeping between writes. Writing the file afterwards would move its time again, so this
// goes after the write.
void Tocca(const std::string& percorso, time_t quando) {
    const utimbuf tempi{quando, quando};
    utime(percorso.c_str(), &tempi);
}

// Fixture that builds a fresh window for each test, with its own folders, environment, recorded
// dialogs and memory figures. Tests call the window's methods directly and read its widgets,
// instead of simulating most of the clicks.
class FinestraInventa : public ::testing::Test {
protected:
    // The environment and the folders are prepared before the window is created, so the window
    // already finds them in its constructor. PATH holds just the test's bin folder, which is why
    // the fake scripts call /bin/sleep by its full path.
    void SetUp() override {
        ambiente_.Imposta("PATH", dir_.file("bin"));
        ambiente_.Imposta("SDL_AUDIODRIVER", "dummy");
        ambiente_.Imposta("ZOR_PROVA_PESI", "OK zor");
        ambiente_.Imposta("ZOR_PROVA_SCELTA", "SEPARAZIONE|htdemucs|");
        fs::create_directories(dir_.file("bin"));
        fs::create_directories(dir_.file("musica"));
        SetLanguage(langIT);
        platform::InstallaChiamateSincronizzate();
        // This variable lives outside the fixture: a player path left by an earlier test would
        // otherwise still be there.
        PathFFplay.clear();
        w_ = std::make_unique<TFormInventaAudio>();
        // The probe reads the two members at the moment of the call, so a test can change totale_
        // and libera_ after the window is built. True asks for the total, false for the free
        // memory, in GB; the tests use -1 for a value that cannot be read.
        w_->SondaMemoria = [this](bool totale) { return totale ? totale_ : libera_; };
    }
    void TearDown() override {
        // The window goes first: its probe holds a pointer to this fixture, and the GUI executor
        // stays in place for as long as the window lives.
        w_.reset();
        platform::ImpostaEsecutoreGUI(nullptr);
    }

    // The engine's python as a script: the separation's way from ZOR_PROVA_SCELTA, the weights
    // status from ZOR_PROVA_PESI, a repair that
    // waits, the separation failing or, with ZOR_PROVA_ATTESA set, waiting, every other run
    // failing.
    void MotoreFinto() {
        // The order of the tests in the script matters: the --scelta question is answered first,
        // then status and ripara, then the optional wait, and what is left prints an error and
        // exits with 1. The variables are read when the script runs, so a test changes the answers
        // through the environment without rewriting it. With exec the sleep takes the shell's own
        // pid, so stopping that process leaves no child behind.
        const fs::path bin = fs::path(PercorsoPythonSa3()).parent_path();
        ScriviProgrammaFinto(bin, "python",
                             "[ \"$3\" = --scelta ] && { echo \"$ZOR_PROVA_SCELTA\"; exit 0; }\n"
                             "case \"$2\" in status) echo \"$ZOR_PROVA_PESI\"; exit 0;; ripara) exec /bin/sleep 30;; esac\n"
                             "[ \"$1\" = -m ] && [ -n \"$ZOR_PROVA_ATTESA\" ] && exec /bin/sleep 30\n"
                             "echo 'ERRORE motore finto'; exit 1");
        // It matters by being present: without this program Genera refuses to start and reports an
        // incomplete engine.
        ScriviProgrammaFinto(bin, "stable-audio", "exit 1");
    }
    // The weights server a distribution names in the global settings.
    void ServerPesi(const std::string& indirizzo) {
        fs::create_directories(fs::path(PercorsoIniPrincipale()).parent_path());
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the window can read it.
        std::ofstream(PercorsoIniPrincipale()) << "[Distribuzione]\nIndirizzoPesi=" << indirizzo << "\n";
    }
    std::string Canzone(const std::string& nome = "Canzone.wav") {
        const std::string percorso = dir_.file("musica/" + nome);
        ScriviWavProva(percorso, TFormatoWavProva{}, Sinusoide(440, 0.3, 48000, 48000, 2));
        return percorso;
    }
    // The path is queued before the call because the fake dialog answers from that queue. Tests
    // also call this a second time on the same song, to make the window look again at the files
    // beside it.
    void Scegli(const std::string& audio) {
        dialoghi_.Percorsi.push_back(audio);
        w_->ScegliAudio();
    }
    // Keeps the message boxes and leaves out the other recorded dialogs, in the order they were
    // asked. The record grows through the whole test, so a loop over cases clears Chiamate before
    // each one.
    std::vector<std::string> Titoli() const {
        std::vector<std::string> t;
        for (const auto& c : dialoghi_.Chiamate)
            if (c.Genere == "Messaggio") t.push_back(c.Titolo);
        return t;
    }
    std::string Stato() const { return w_->GruppoStato->FStatus->text().toStdString(); }
    // Waits for the window to leave the busy state, up to the 20 seconds of Attendi. The ASSERT
    // leaves this helper alone, not the test that called it. The last processEvents delivers what
    // was still queued when the flag dropped.
    void FineCorsa() {
        Attendi([this] { return !w_->FOccupato; });
        ASSERT_FALSE(w_->FOccupato);
        QCoreApplication::processEvents();
    }

    // Declared first because casa_ is built from its path; members are destroyed in reverse order,
    // so the folder outlives the objects that use it.
    CartellaTest dir_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::unique_ptr<TFormInventaAudio> w_;
    // Enough for the full model with no memory question; tests that want a question lower them.
    double totale_ = 64, libera_ = 40;
};

// The state before any audio is chosen: what needs a result or an existing folder is disabled, and
// Cancel is hidden.
TEST_F(FinestraInventa, LayoutAndStartState) {
    EXPECT_EQ(w_->windowTitle().toStdString(), "Inventa da audio IA");
    EXPECT_EQ(w_->BloccoTitolo->LblTitolo->text(), w_->windowTitle());
    // The lookup goes by object name, so it checks that these widgets are reachable from the
    // window under those names, whichever group holds them.
    for (const char* nome : {"FGenera", "FBtnBase", "FApriVelisto", "FApriDalvento", "FBtnTesti", "FBtnAnnulla",
                             "FLinkGuida", "FVarianti", "FLinkPesi", "FAudioPath", "FOutputPath", "FVariazione"})
        EXPECT_NE(w_->findChild<QWidget*>(QString::fromLatin1(nome)), nullptr) << nome;
    EXPECT_EQ(w_->GruppoVariazione->FVariazione->value(), 1);
    EXPECT_EQ(w_->GruppoVariazione->FLblNomeVariazione->text().toStdString(), "Media (consigliata)");
    EXPECT_TRUE(w_->GruppoStile->FTrascriviTesto->isChecked());
    EXPECT_FALSE(w_->BarraComandi->FApriVelisto->isEnabled());
    EXPECT_FALSE(w_->GruppoIngresso->FApriCartella->isEnabled());
    EXPECT_FALSE(w_->BarraAscolto->FBtnPlay->isEnabled());
    // isHidden is used because the window has not been shown: isVisible would be false for every
    // child, hidden on purpose or not.
    EXPECT_TRUE(w_->BarraComandi->FBtnAnnulla->isHidden());
    EXPECT_EQ(Stato(), "Scegli un file audio e il livello di variazione.");
    // Moving the slider updates warning and value at once: position 3 gives 0.6 with the warning,
    // position 0 gives 0.2 without it.
    w_->GruppoVariazione->FVariazione->setValue(3);
    EXPECT_FALSE(w_->GruppoVariazione->FLblAvvisoLibera->isHidden());
    EXPECT_DOUBLE_EQ(w_->ValoreVariazione(), 0.6);
    w_->GruppoVariazione->FVariazione->setValue(0);
    EXPECT_TRUE(w_->GruppoVariazione->FLblAvvisoLibera->isHidden());
    EXPECT_DOUBLE_EQ(w_->ValoreVariazione(), 0.2);
}

// The prompt is the style's name and the user's words joined by a comma, with the words trimmed:
// index 2 and " chitarra acustica " give "slow blues, chitarra acustica". Index 0 adds no name,
// and a missing part leaves no stray comma, so index 9 with no words is just "waltz".
TEST_F(FinestraInventa, StylePrompt) {
    struct Caso {
        int indice;
        const char* parole;
        const char* prompt;
    } casi[] = {{2, " chitarra acustica ", "slow blues, chitarra acustica"},
                {0, "piano", "piano"},
                {0, "", ""},
                {1, "dub", "reggae, dub"},
                {9, "", "waltz"}};
    for (const Caso& c : casi) {
        w_->GruppoStile->FStileScelta->setCurrentIndex(c.indice);
        w_->GruppoStile->FStile->setText(QString::fromUtf8(c.parole));
        EXPECT_EQ(w_->PromptStile(), c.prompt) << c.indice << " " << c.parole;
    }
}

TEST_F(FinestraInventa, ProposedNamesTakeStyleVariationAndCounter) {
    const std::string canzone = Canzone();
    Scegli(canzone);
    const std::string files = dir_.file("musica/Canzone_Files/");
    EXPECT_EQ(w_->GruppoIngresso->FOutputPath->text().toStdString(), files + "Canzone_inventato.wav");
    EXPECT_FALSE(w_->GruppoIngresso->FApriCartella->isEnabled()) << "the folder does not exist yet";
    // With no style and the middle variation there is nothing to add, so the proposed name stays
    // as it was.
    w_->NomeUscitaConStile();
    EXPECT_EQ(w_->GruppoIngresso->FOutputPath->text().toStdString(), files + "Canzone_inventato.wav");

    fs::create_directories(files);
    // Both the jazz name and the jazz name with the variation are taken on disk. Style 5 with
    // variation 2 therefore ends at Canzone_jazz_alta_2_inventato.wav, where the counter stands
    // before the fixed ending.
    ScriviContenuto(files + "Canzone_jazz_inventato.wav", "x");
    ScriviContenuto(files + "Canzone_jazz_alta_inventato.wav", "x");
    w_->GruppoStile->FStileScelta->setCurrentIndex(5);
    w_->GruppoVariazione->FVariazione->setValue(2);
    w_->NomeUscitaConStile();
    EXPECT_EQ(w_->GruppoIngresso->FOutputPath->text().toStdString(), files + "Canzone_jazz_alta_2_inventato.wav");

    // A name chosen in the save dialog is kept.
    dialoghi_.Percorsi.push_back(dir_.file("musica/mia"));
    // The dialog's answer has no extension and the window adds it: mia becomes mia.wav.
    w_->ScegliUscita();
    EXPECT_EQ(w_->GruppoIngresso->FOutputPath->text().toStdString(), dir_.file("musica/mia.wav"));
    w_->NomeUscitaConStile();
    EXPECT_EQ(w_->GruppoIngresso->FOutputPath->text().toStdString(), dir_.file("musica/mia.wav"));
    // The button follows the destination's folder: musica exists, while Canzone_Files did not when
    // it was first proposed.
    EXPECT_TRUE(w_->GruppoIngresso->FApriCartella->isEnabled());
}

TEST_F(FinestraInventa, VersionsNewestFirstWithoutExcerpts) {
    const std::string files = dir_.file("musica/Canzone_Files/");
    fs::create_directories(files);
    const time_t ora = time(nullptr);
    // The number is the age in seconds, so the expected order is rock (100), pop (200), plain
    // (300). The two excerpts have age 0 and would come first if they were listed. The last one
    // ends like a normal version and has the excerpt mark in the middle, so looking at the ending
    // alone would let it through.
    const std::pair<const char*, int> versioni[] = {{"Canzone_inventato.wav", 300},
                                                    {"Canzone_rock_inventato.wav", 100},
                                                    {"Canzone_pop_inventato.wav", 200},
                                                    {"Canzone_pop_inventato_anteprima.wav", 0},
                                                    {"Canzone_inventato_anteprima_inventato.wav", 0}};
    for (const auto& [nome, eta] : versioni) {
        // Written first and dated afterwards, because writing sets the modification time to now.
        ScriviContenuto(files + nome, "x");
        Tocca(files + nome, ora - eta);
    }
    Scegli(Canzone());
    ASSERT_FALSE(w_->FVarianti->isHidden());
    EXPECT_EQ(w_->FPercorsiVarianti, (std::vector<std::string>{files + "Canzone_rock_inventato.wav",
                                                               files + "Canzone_pop_inventato.wav",
                                                               files + "Canzone_inventato.wav"}));
    EXPECT_EQ(w_->FVarianti->itemText(0).toStdString(), "Canzone_rock_inventato");
    // The destination itself is the version selected.
    EXPECT_EQ(w_->FUltimoRisultato, files + "Canzone_inventato.wav");
    // The proposed destination is already on disk and is the oldest of the three, so the selected
    // entry is index 2 and not the newest.
    EXPECT_EQ(w_->FVarianti->currentIndex(), 2);
    // The result was found on disk and not made by a run, so no model is named.
    EXPECT_TRUE(w_->FModelloUsato->text().isEmpty());
    w_->FVarianti->setCurrentIndex(0);
    // Called directly after moving the index, in place of the user's choice in the list.
    w_->CambiaVariante();
    EXPECT_EQ(w_->FUltimoRisultato, files + "Canzone_rock_inventato.wav");
    EXPECT_TRUE(w_->BarraAscolto->FBtnPlay->isEnabled());

    // With two versions gone, choosing the song again rebuilds the list; one version leaves
    // nothing to choose, so the list hides but the result stays set.
    fs::remove(files + "Canzone_rock_inventato.wav");
    fs::remove(files + "Canzone_pop_inventato.wav");
    Scegli(dir_.file("musica/Canzone.wav"));
    EXPECT_TRUE(w_->FVarianti->isHidden()) << "a single version";
    EXPECT_EQ(w_->FUltimoRisultato, files + "Canzone_inventato.wav");

    // Only the vocal-free backing: that is the current result, and the saved lyrics enable
    // the hand-offs.
    fs::remove(files + "Canzone_inventato.wav");
    ScriviContenuto(files + "Canzone_senza_voce.wav", "x");
    // The lyrics path is derived from the song and not from the result, so the saved text is found
    // even though no generated version is left.
    ScriviContenuto(TestiPercorsoLrc(dir_.file("musica/Canzone.wav")), "[00:01.00]Uno\n");
    Scegli(dir_.file("musica/Canzone.wav"));
    EXPECT_EQ(w_->FUltimoRisultato, files + "Canzone_senza_voce.wav");
    EXPECT_EQ(Stato(), "Trovati base e testo già creati: puoi usare Velisto o Apri in Dalvento.");
    EXPECT_TRUE(w_->BarraComandi->FApriVelisto->isEnabled());
    EXPECT_TRUE(w_->BarraComandi->FApriDalvento->isEnabled());
}

// Elapsed time appears from one minute and is rounded down: 75 s is 1 min, 59 s is not shown.
// Remaining time is rounded up below the hour, so 250 s is about 5 min and 61 s about 2 min, and
// under 60 s it becomes "less than 1 minute". 3725 s reads 1 h 2 min in both, and -1 leaves the
// remaining part out.
TEST_F(FinestraInventa, ProgressTexts) {
    struct Caso {
        int32_t restanti;
        int64_t trascorsi;
        const char* testo;
    } casi[] = {
        {250, 75, "Passo... 37%\nTrascorso: 1 min  |  Tempo rimasto per questa fase: circa 5 min"},
        {-1, 3725, "Passo... 37%\nTrascorso: 1 h 2 min"},
        {59, 10, "Passo... 37%\nTempo rimasto per questa fase: meno di 1 minuto"},
        {61, 10, "Passo... 37%\nTempo rimasto per questa fase: circa 2 min"},
        {3725, 10, "Passo... 37%\nTempo rimasto per questa fase: circa 1 h 2 min"},
        {-1, 59, "Passo... 37%"},
    };
    for (const Caso& c : casi) EXPECT_EQ(TestoProgressoInventa(37, "Passo", c.restanti, c.trascorsi), c.testo);
    // The language is global and read at each call, so the same function answers in English from
    // here until it is set back.
    SetLanguage(langEN);
    EXPECT_EQ(TestoProgressoInventa(5, "Step", 30, 61), "Step... 5%\nElapsed: 1 min  |  Time left for this step: less than 1 minute");
    SetLanguage(langIT);
    // The window's progress handler must give the same text as the function tested above, written
    // to the status line.
    w_->ProgressoWorker(37, "Separazione della voce (Demucs)", 250, 75);
    EXPECT_EQ(Stato(), "Separazione della voce (Demucs)... 37%\nTrascorso: 1 min  |  Tempo rimasto per questa fase: circa 5 min");
}

// The questions before a generation by the memory the probe gives, and the model they lead to.
TEST_F(FinestraInventa, MemoryAndDownloadQuestions) {
    // The server has to be set for the two cases with missing weights: without one the window
    // refuses before asking about the download. The fake script answers in place of the real
    // engine, so nothing is downloaded.
    MotoreFinto();
    ServerPesi("https://esempio.invalid/zor_pesi");
    Scegli(Canzone());
    // The answers are used in the order of the questions, and the titles list exactly which
    // questions come. Below 20 GB in total the first one appears: yes takes the light model, no
    // keeps the full one, cancel stops. The full model with 8 GB free then asks again, while the
    // light one with 4 GB free does not. Unknown memory asks nothing and takes the full model.
    struct Caso {
        const char* nome;
        double totale, libera;
        const char* pesi;
        std::vector<RispostaMessaggio> risposte;
        std::vector<std::string> titoli;
        const char* modello;  // nullptr: nothing started
    } casi[] = {
        {"16 GB, light model", 16, 4, "OK zor", {RispostaMessaggio::rmSi}, {"Memoria del computer"},
         "Modello IA in uso: leggero (Small)"},
        {"16 GB, full model anyway", 16, 8, "OK zor", {RispostaMessaggio::rmNo, RispostaMessaggio::rmSi},
         {"Memoria del computer", "Memoria libera bassa"}, "Modello IA in uso: completo (Medium)"},
        {"16 GB, cancelled", 16, 8, "OK zor", {RispostaMessaggio::rmAnnulla}, {"Memoria del computer"}, nullptr},
        {"memory unknown", -1, -1, "OK default", {}, {}, "Modello IA in uso: completo (Medium)"},
        {"low free memory refused", 32, 8, "OK zor", {RispostaMessaggio::rmNo}, {"Memoria libera bassa"}, nullptr},
        {"weights missing, download refused", 32, 20, "MISSING", {RispostaMessaggio::rmNo},
         {"Scaricamento del modello IA"}, nullptr},
        {"weights missing, light model", 8, 2, "MISSING", {RispostaMessaggio::rmSi, RispostaMessaggio::rmSi},
         {"Memoria del computer", "Scaricamento del modello IA"}, "Modello IA in uso: leggero (Small)"},
    };
    for (const Caso& c : casi) {
        totale_ = c.totale;
        libera_ = c.libera;
        ambiente_.Imposta("ZOR_PROVA_PESI", c.pesi);
        dialoghi_.Chiamate.clear();
        dialoghi_.Risposte.assign(c.risposte.begin(), c.risposte.end());
        // Cleared so that the label left by the previous case cannot satisfy this one.
        w_->FModelloUsato->clear();
        // The fake dialogs answer within the call, so questions and busy flag can be checked as
        // soon as it returns.
        w_->Genera();
        EXPECT_EQ(Titoli(), c.titoli) << c.nome;
        EXPECT_EQ(w_->FOccupato, c.modello != nullptr) << c.nome;
        if (c.modello == nullptr) continue;
        EXPECT_EQ(w_->FModelloUsato->text().toStdString(), c.modello) << c.nome;
        // During a run Cancel is shown and the hand-off button is hidden.
        EXPECT_FALSE(w_->BarraComandi->FBtnAnnulla->isHidden());
        EXPECT_TRUE(w_->BarraComandi->FApriVelisto->isHidden());
        // The run must end before the next case, since a new operation is ignored while one is
        // busy.
        FineCorsa();
        // A search limited to position 0 is a "starts with" test: the first line is fixed, the
        // detail after it comes from the failed run.
        EXPECT_EQ(Stato().rfind("Operazione non riuscita.\n", 0), 0u) << Stato();
    }
    dialoghi_.Chiamate.clear();
    // The figure is shown with one decimal, so 15.94 reads 15.9.
    totale_ = 15.94;
    ambiente_.Imposta("ZOR_PROVA_PESI", "OK zor");
    w_->Genera();
    // An assertion, because the next check reads the first element and an empty list would make
    // that undefined.
    ASSERT_FALSE(dialoghi_.Chiamate.empty());
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo.rfind("Memoria del computer: circa 15.9 GB. Il modello IA completo ne richiede "
                                                "almeno 20.",
                                                0),
              0u);
}

// Missing weights with no server set: nothing is asked or fetched, and the status line says
// where the files go by hand. An engine without a model needs none, asks nothing about memory,
// and says so before and during the run, in either language.
TEST_F(FinestraInventa, NoServerAndAnEngineWithoutModel) {
    MotoreFinto();
    Scegli(Canzone());
    ambiente_.Imposta("ZOR_PROVA_PESI", "MISSING");
    // With 64 GB the full model is chosen with no memory question, which is why the message names
    // the "medium" folder.
    totale_ = 64;
    w_->Genera();
    EXPECT_TRUE(Titoli().empty());
    EXPECT_FALSE(w_->FOccupato);
    EXPECT_EQ(Stato(), "Mancano i file del modello IA \"medium\" e non è impostato un server da cui scaricarli. "
                       "Si hanno dal produttore del modello (vedi le licenze); copiali, con il loro manifest.json, "
                       "nella cartella:\n" + CartellaDatiIA() + "/medium");
    // The explicit download request follows the same rule: with no server there is no question and
    // no worker.
    w_->ScaricaRiparaPesi();
    EXPECT_TRUE(Titoli().empty());
    EXPECT_FALSE(w_->FOccupato);

    ambiente_.Imposta("ZOR_PROVA_PESI", "OK default");
    // An empty marker file is enough: what counts is that it exists. It goes in the folder above
    // bin, so two levels up from the python's path.
    ScriviContenuto(fs::path(PercorsoPythonSa3()).parent_path().parent_path().string() + "/zor-senza-modello", "");
    ASSERT_TRUE(MotoreSenzaModello());
    // The status line ends with a full stop and the label does not, so the two texts are listed
    // apart for each language.
    struct Caso {
        TLanguage lingua;
        const char* stato;
        const char* modello;
    } casi[] = {
        {langIT, "Nessun modello di generazione installato: la base è l'ingresso rimodellato.",
         "Nessun modello di generazione installato: la base è l'ingresso rimodellato"},
        {langEN, "No generation model installed: the backing is the input re-shaped.",
         "No generation model installed: the backing is the input re-shaped"},
    };
    for (const Caso& c : casi) {
        SetLanguage(c.lingua);
        w_->show();
        w_->ControllaPesiAvvio(0);
        EXPECT_EQ(Stato(), c.stato);
        w_->ScaricaRiparaPesi();
        EXPECT_EQ(Stato(), c.stato) << "nothing to download";
        // Figures that lead to the memory question when a model is in use, as in the 8 GB case of
        // the memory test; here they must raise none.
        totale_ = 8;
        libera_ = 2;
        w_->Genera();
        EXPECT_TRUE(Titoli().empty()) << "no memory question";
        // If the run did not start, the checks after it would mean nothing.
        ASSERT_TRUE(w_->FOccupato);
        EXPECT_EQ(w_->FModelloUsato->text().toStdString(), c.modello);
        FineCorsa();
    }
    SetLanguage(langIT);
}

// The terms dialog says whether its models are installed: with weights in place, or with an
// engine that has no model at all.
TEST_F(FinestraInventa, TermsSayWhetherTheModelsAreInstalled) {
    MotoreFinto();
    // A new dialog is built for each check, so that its notice is worked out again for the current
    // language and engine.
    EXPECT_EQ(TFormInventaLicenze().LblNotice->text().toStdString(), "Questi modelli sono installati su questo computer.");
    // The weights status still answers OK here: the marker alone must change the notice.
    ScriviContenuto(fs::path(PercorsoPythonSa3()).parent_path().parent_path().string() + "/zor-senza-modello", "");
    SetLanguage(langEN);
    EXPECT_EQ(TFormInventaLicenze().LblNotice->text().toStdString(),
              "None of these models is installed on this computer: until one is, Invent from audio re-shapes the audio "
              "without generating anything.");
    SetLanguage(langIT);
}

// With the centre cancel ahead the window says, before the run, what the backing loses with
// the voice, and starts only when the user goes on; the status names the way the run takes.
TEST_F(FinestraInventa, TheCentreCancelIsToldBeforeTheRun) {
    MotoreFinto();
    Scegli(Canzone());
    ambiente_.Imposta("ZOR_PROVA_ATTESA", "1");  // the run waits, so that it can be looked at
    // domanda says whether the question is expected, parte whether a run starts; stato is null
    // where nothing starts, because that case leaves the loop before the status is compared.
    struct Caso {
        const char* nome;
        // Three fields separated by bars. The second is the way of separating, the third the
        // reason, which comes back word for word in brackets in the question. With htdemucs the
        // reason is empty and nothing is asked.
        const char* scelta;
        bool generazione;
        std::vector<RispostaMessaggio> risposte;
        bool domanda, parte;
        const char* stato;
    } casi[] = {
        {"model", "SEPARAZIONE|htdemucs|", true, {}, false, true, "Separazione della voce (Demucs)... 0%"},
        {"centre cancel refused", "SEPARAZIONE|centro|memoria disponibile 3.1 GB, sotto 8 GB", true,
         {RispostaMessaggio::rmNo}, true, false, nullptr},
        {"centre cancel accepted", "SEPARAZIONE|centro|memoria disponibile 3.1 GB, sotto 8 GB", true,
         {RispostaMessaggio::rmSi}, true, true, "Separazione della voce (cancellazione del centro)... 0%"},
        {"backing only, accepted", "SEPARAZIONE|centro|memoria disponibile 3.1 GB, sotto 8 GB", false,
         {RispostaMessaggio::rmSi}, true, true, "Separazione della voce (cancellazione del centro)... 0%"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ambiente_.Imposta("ZOR_PROVA_SCELTA", c.scelta);
        dialoghi_.Chiamate.clear();
        dialoghi_.Risposte.assign(c.risposte.begin(), c.risposte.end());
        // Both commands separate the voice first, so the same question must come before either.
        c.generazione ? w_->Genera() : w_->SoloBase();
        EXPECT_EQ(Titoli(), c.domanda ? std::vector<std::string>{"Separazione della voce"} : std::vector<std::string>{});
        if (c.domanda) {
            EXPECT_EQ(dialoghi_.Chiamate[0].Testo,
                      "Demucs non pu\xC3\xB2 essere usato su questo computer (memoria disponibile 3.1 GB, sotto 8 GB): "
                      "la voce sar\xC3\xA0 tolta con la cancellazione del centro, e la base perder\xC3\xA0 con lei ogni "
                      "strumento mixato al centro (di solito basso, cassa e rullante). Continuare?");
        }
        EXPECT_EQ(w_->FOccupato, c.parte);
        if (!c.parte) continue;
        // The script is waiting, so the status is still the one set at the start, at 0%, and names
        // the chosen way.
        EXPECT_EQ(Stato(), c.stato);
        // Needed to end the case: the script sleeps 30 seconds, longer than the 20 that FineCorsa
        // allows.
        w_->Annulla();
        FineCorsa();
    }
}

// The refusals come in order of what is missing: first the audio, then the whole engine, then one
// of its programs. After that a real run fails, and the earlier result must survive it.
TEST_F(FinestraInventa, RefusalsAndAFailedRunKeepsTheResult) {
    w_->Genera();
    EXPECT_EQ(Stato(), "Scegli prima un file audio valido.");
    const std::string canzone = Canzone();
    Scegli(canzone);
    // No engine: the install is offered (the question declined).
    w_->SoloBase();
    EXPECT_EQ(Titoli(), std::vector<std::string>{"Motore IA"});
    EXPECT_FALSE(w_->FOccupato);
    MotoreFinto();
    // The python stays and the generator goes: Genera is refused, yet SoloBase further down still
    // starts, because it separates the voice and generates nothing.
    fs::remove(PercorsoSa3Exe());
    w_->Genera();
    EXPECT_EQ(Stato(), "Il motore IA non è completo su questo computer (manca Stable Audio).");

    // "Solo base senza voce" names its output after the song beside the destination.
    const std::string prima = dir_.file("musica/prima.wav");
    ScriviContenuto(prima, "x");
    w_->FUltimoRisultato = prima;
    dialoghi_.Percorsi.push_back(dir_.file("musica/mia.wav"));
    w_->ScegliUscita();
    // Set again after the save dialog, so that the check at the end does not depend on what
    // choosing a destination does to this field.
    w_->FUltimoRisultato = prima;
    w_->SoloBase();
    EXPECT_TRUE(w_->FOccupato);
    EXPECT_EQ(w_->FModelloUsato->text().toStdString(), "Nessun modello IA: solo separazione della voce");
    w_->Genera();  // ignored while busy
    // Closing is refused while busy and the status says why; the same call returns true once the
    // run is over.
    EXPECT_FALSE(w_->ChiusuraControllata());
    EXPECT_EQ(Stato(), "Attendi la fine della generazione prima di chiudere.");
    FineCorsa();
    EXPECT_EQ(Stato().rfind("Operazione non riuscita.\n", 0), 0u) << Stato();
    // A failed run changes neither the current result nor its file, and the progress bar goes back
    // to 0.
    EXPECT_EQ(w_->FUltimoRisultato, prima);
    EXPECT_EQ(w_->GruppoStato->FAvanzamento->value(), 0);
    EXPECT_TRUE(w_->ChiusuraControllata());
}

// Cancel stops the running worker: a weights repair, then a pipeline run.
TEST_F(FinestraInventa, CancelStopsTheRunningWorker) {
    MotoreFinto();
    ServerPesi("https://esempio.invalid/zor_pesi");
    Scegli(Canzone());
    // Answers the question that comes before the download; the fake repair then sleeps, which
    // gives Cancel something to stop.
    dialoghi_.Risposte.push_back(RispostaMessaggio::rmSi);
    // Fires the click handler attached to the link, with the link itself as sender, so the wiring
    // is tested and not just the method behind it.
    platform::Eventi(w_->BloccoLicenze->FLinkPesi).OnClick(w_->BloccoLicenze->FLinkPesi);
    ASSERT_TRUE(w_->FWorkerPesi);
    EXPECT_EQ(Stato(), "Controllo dei modelli IA...");
    // The repair and the pipeline have separate workers; a busy repair must keep the second one
    // from being created.
    w_->Genera();
    EXPECT_FALSE(w_->FWorker) << "one operation at a time";
    // Cancel returns before the worker has ended: the status changes and the button hides at once,
    // and the final text arrives when the worker reports its end.
    w_->Annulla();
    EXPECT_EQ(Stato(), "Annullamento in corso...");
    EXPECT_TRUE(w_->BarraComandi->FBtnAnnulla->isHidden());
    FineCorsa();
    EXPECT_EQ(Stato(), "Download annullato: i file parziali restano, si può riprendere.");

    ambiente_.Imposta("ZOR_PROVA_ATTESA", "1");
    w_->SoloBase();
    ASSERT_TRUE(w_->FWorker);
    // Just a pause of 300 ms, to give the child process time to start, so that Cancel meets a
    // running program and not one still to be launched.
    Attendi([] { return false; }, 300);
    w_->Annulla();
    FineCorsa();
    EXPECT_EQ(Stato(), "Operazione annullata.");
    // The window being idle is not enough: no process tied to the test's folder may be left
    // behind.
    EXPECT_TRUE(ProcessiRimasti(dir_.percorso().string()).empty());
    w_->Annulla();  // nothing running: nothing happens
    EXPECT_EQ(Stato(), "Operazione annullata.");
}

// The end handler is called directly, with no worker. Its first two arguments are success and
// cancellation, the last is the error from the lyrics step: a failed transcription does not spoil
// the run, it adds a line. The 200 letters are cut to 90 and followed by dots.
TEST_F(FinestraInventa, EndOfARunTexts) {
    w_->FModoGenera = true;
    const std::string uscita = Canzone("nuova.wav");
    w_->FineWorker(true, false, uscita, "", false, std::string(200, 'e'));
    EXPECT_EQ(Stato(), "Nuovo arrangiamento pronto:\n" + uscita + "\nTesto non trascritto: " + std::string(90, 'e') + "...");
    EXPECT_EQ(w_->FUltimoRisultato, uscita);
    EXPECT_EQ(w_->GruppoStato->FAvanzamento->value(), 100);
    w_->FModoGenera = false;
    // A cancelled run passes an empty output path, which must not replace the last good result.
    w_->FineWorker(false, true, "", "", false, "");
    EXPECT_EQ(Stato(), "Operazione annullata.");
    EXPECT_EQ(w_->FUltimoRisultato, uscita);
}

// ffplay really plays (on SDL's dummy driver): Pause stops the same process, Play resumes
// it, Stop while paused lets it go on before it ends, the timer notices a natural end.
TEST_F(FinestraInventa, PlaybackPauseResumeStop) {
    if (!fs::exists("/usr/bin/ffplay")) GTEST_SKIP() << "ffplay missing";
    w_->FUltimoRisultato = dir_.file("musica/lunga.wav");
    // Twenty times the samples of the usual song, so that the playback does not end by itself
    // while it is paused and resumed.
    ScriviWavProva(w_->FUltimoRisultato, TFormatoWavProva{}, Sinusoide(440, 0.3, 48000, 48000 * 20, 2));
    // The result was set from outside and its file written later, so the buttons have to be worked
    // out again before Play is enabled.
    w_->AggiornaPulsanti();
    ASSERT_TRUE(w_->BarraAscolto->FBtnPlay->isEnabled());
    w_->AvviaAscolto();
    ASSERT_TRUE(w_->BarraAscolto->FAscolto.Presente());
    // Kept for the whole test: resuming must go on with this process and not start a second one.
    const pid_t pid = w_->BarraAscolto->FAscolto.Pid();
    EXPECT_EQ(w_->BarraAscolto->FAscolto.Stato(), platform::StatoLettore::InRiproduzione);
    EXPECT_FALSE(w_->BarraAscolto->FBtnPlay->isEnabled());
    w_->PausaAscolto();
    // A stop signal takes effect a little after it is sent, so the process state is polled until
    // it reads T.
    Attendi([pid] { return StatoProcesso(pid) == 'T'; }, 2000);
    EXPECT_EQ(StatoProcesso(pid), 'T');
    // The same method starts and resumes: with a paused player it continues the one it has.
    w_->AvviaAscolto();
    EXPECT_EQ(w_->BarraAscolto->FAscolto.Pid(), pid);
    Attendi([pid] { return StatoProcesso(pid) != 'T'; }, 2000);
    EXPECT_NE(StatoProcesso(pid), 'T');
    w_->PausaAscolto();
    w_->FermaAscolto();
    // A stopped process does not act on an ordinary termination signal until it is continued, so
    // Stop has to let it go on first or it would still be there after 3 seconds.
    EXPECT_TRUE(SparitoEntro(pid, 3000));
    EXPECT_FALSE(w_->BarraAscolto->FAscolto.Presente());
    EXPECT_EQ(w_->BarraAscolto->FAscolto.Stato(), platform::StatoLettore::Fermo);

    w_->FUltimoRisultato = Canzone("breve.wav");
    w_->AvviaAscolto();
    ASSERT_TRUE(w_->BarraAscolto->FAscolto.Presente());
    const pid_t breve = w_->BarraAscolto->FAscolto.Pid();
    // An ended child stays as a zombie (Z) until its parent collects it, so either state counts as
    // the end.
    Attendi([breve] { return Sparito(breve) || StatoProcesso(breve) == 'Z'; }, 15000);
    // Called by hand in place of the timer: the refresh of the resources is also where the end of
    // the playback is noticed and Play enabled again.
    w_->AggiornaRisorse();
    EXPECT_EQ(w_->BarraAscolto->FAscolto.Stato(), platform::StatoLettore::Fermo);
    EXPECT_TRUE(w_->BarraAscolto->FBtnPlay->isEnabled());
}

// Used memory is total less free: 16 - 4.2 gives 11.8. The CPU figure changes from run to run, so
// just its prefix is compared. Unknown free memory drops the RAM part, an unknown total empties
// the whole label.
TEST_F(FinestraInventa, ResourcesAndHelp) {
    totale_ = 16;
    libera_ = 4.2;
    w_->AggiornaRisorse();
    const std::string risorse = w_->GruppoStato->FRisorse->text().toStdString();
    EXPECT_EQ(risorse.rfind("CPU ", 0), 0u);
    EXPECT_NE(risorse.find("%  |  RAM 11.8 / 16.0 GB"), std::string::npos) << risorse;
    libera_ = -1;
    w_->AggiornaRisorse();
    EXPECT_EQ(w_->GruppoStato->FRisorse->text().toStdString().find("RAM"), std::string::npos);
    totale_ = -1;
    w_->AggiornaRisorse();
    EXPECT_TRUE(w_->GruppoStato->FRisorse->text().isEmpty());

    w_->show();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // The key goes to a text field and not to the window, because help has to open wherever the
    // focus is.
    QApplication::sendEvent(w_->GruppoStile->FStile, &f1);
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    EXPECT_NE(dialoghi_.Chiamate[0].Testo.find("/help/inventa_audio.html"), std::string::npos)
        << dialoghi_.Chiamate[0].Testo;
}

// "Velisto", then "No": the SRT from the saved LRC and the word timings beside the result;
// an SRT newer than the LRC is replaced only when the user says so.
TEST_F(FinestraInventa, VelistoWritesTheSrtAndAsksBeforeReplacingANewerOne) {
    const std::string canzone = Canzone();
    Scegli(canzone);
    const std::string files = dir_.file("musica/Canzone_Files/");
    fs::create_directories(files);
    const std::string risultato = files + "Canzone_inventato.wav";
    ScriviContenuto(risultato, "x");
    ScriviContenuto(TestiPercorsoLrc(canzone), "[00:12.50]Ciao mondo\n[00:15.00]Seconda riga\n");
    ScriviContenuto(TestiPercorsoJson(canzone),
                    R"({"segments": [{"start": 12.5, "end": 14.0, "text": " Ciao mondo", "words": [[12.5, 13.0, "Ciao"], [13.1, 14.0, "mondo"]]}]})");
    // Chosen again now that result and lyrics exist, since the first choice found neither and the
    // hand-off was still disabled.
    Scegli(canzone);
    ASSERT_TRUE(w_->BarraComandi->FApriVelisto->isEnabled());
    const std::string srt = files + "Canzone_inventato.srt";
    const std::string parole = files + "Canzone_inventato.parole";
    // The times come from the LRC and not from the transcription: a line lasts until the next one
    // starts, so the first ends at 15.000 and not at 14.0. The last has no successor and gets 4
    // seconds, from 15 to 19.
    const std::string atteso =
        "1\n00:00:12,500 --> 00:00:15,000\nCiao mondo\n\n2\n00:00:15,000 --> 00:00:19,000\nSeconda riga\n\n";

    // Cancelling the first question writes nothing, while "No" goes on to write the subtitles.
    dialoghi_.Risposte = {RispostaMessaggio::rmAnnulla};
    w_->ApriVelisto();
    EXPECT_FALSE(fs::exists(srt));
    dialoghi_.Risposte = {RispostaMessaggio::rmNo};
    w_->ApriVelisto();
    EXPECT_EQ(ContenutoFile(srt), atteso);
    EXPECT_TRUE(fs::exists(parole));

    const time_t ora = time(nullptr);
    // The lyrics are dated 100 seconds before the subtitles, which makes the subtitles look edited
    // by hand later and brings the second question.
    Tocca(TestiPercorsoLrc(canzone), ora - 100);
    ScriviContenuto(srt, "corretto in Dalvento");
    Tocca(srt, ora);
    dialoghi_.Chiamate.clear();
    // Two answers for two questions: the first is the usual one, the second refuses the
    // replacement, so the edited text stays.
    dialoghi_.Risposte = {RispostaMessaggio::rmNo, RispostaMessaggio::rmNo};
    w_->ApriVelisto();
    ASSERT_EQ(dialoghi_.Chiamate.size(), 2u);
    EXPECT_NE(dialoghi_.Chiamate[1].Testo.find("Canzone_inventato.srt"), std::string::npos);
    EXPECT_EQ(ContenutoFile(srt), "corretto in Dalvento");
    dialoghi_.Risposte = {RispostaMessaggio::rmNo, RispostaMessaggio::rmSi};
    w_->ApriVelisto();
    EXPECT_EQ(ContenutoFile(srt), atteso);

    // An LRC without timed lines writes nothing; a missing transcription removes the words.
    ScriviContenuto(TestiPercorsoLrc(canzone), "[ar:Artista]\n");
    fs::remove(TestiPercorsoJson(canzone));
    // The subtitles are now older than the lyrics, so no second question comes and one answer is
    // enough.
    Tocca(srt, ora - 1000);
    dialoghi_.Risposte = {RispostaMessaggio::rmNo};
    w_->ApriVelisto();
    EXPECT_EQ(Stato(), "Il testo salvato non contiene righe con i tempi.");
    EXPECT_EQ(ContenutoFile(srt), atteso);
    // Timed lines are back but the transcription is gone: the old word timings would no longer
    // match anything, so their file has to disappear.
    ScriviContenuto(TestiPercorsoLrc(canzone), "[00:01.00]Uno\n");
    dialoghi_.Risposte = {RispostaMessaggio::rmNo};
    w_->ApriVelisto();
    EXPECT_FALSE(fs::exists(parole));

    fs::remove(TestiPercorsoLrc(canzone));
    w_->ApriInDalvento();
    EXPECT_EQ(Stato(), "Prima trascrivi e salva il testo.");
}

}  // namespace

namespace {

// ffplay on PATH is found, but a copy in the current folder never runs, even with "." on PATH.
TEST_F(FinestraInventa, FFplayNeverFromTheCurrentFolder) {
    // The window and the lyrics editor look for the player separately, so both are asked and must
    // agree.
    const std::string sulPath = ScriviProgrammaFinto(dir_.file("bin"), "ffplay", "exit 0");
    EXPECT_EQ(TFormInventaAudio::PercorsoFFplay(), sulPath);
    EXPECT_EQ(TFormInventaTesti::TrovaFfplay(), sulPath);
    // Removed so that the copy in the current folder is the one left for PATH to offer.
    fs::remove(sulPath);
    const std::string piantato = ScriviProgrammaFinto(dir_.file("musica"), "ffplay", "exit 0");
    // The current folder belongs to the whole process, so it is saved and put back before the
    // checks: a failure then cannot leave later tests, or the removal of the folder, in the wrong
    // place.
    const fs::path prima = fs::current_path();
    fs::current_path(dir_.file("musica"));
    // Two ways of naming the current folder: the dot, and the empty entry after the colon, which
    // POSIX reads the same way.
    ambiente_.Imposta("PATH", ".:");
    const std::string trovato = TFormInventaAudio::PercorsoFFplay();
    const std::string editor = TFormInventaTesti::TrovaFfplay();
    fs::current_path(prima);
    // The result may be empty or a player found elsewhere, so no exact value is expected. A bare
    // "ffplay" is excluded too, because launching it by name would search PATH again and reach the
    // current folder.
    for (const std::string& p : {trovato, editor}) {
        EXPECT_EQ(p.find("musica"), std::string::npos) << p;
        EXPECT_NE(p, "ffplay");
    }
}

}  // namespace
