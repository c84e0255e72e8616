#include "transcription/setup_notarel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/processi_prova.h"
#include "transcription/notarel_prova.h"

using namespace notarel_prova;

namespace {

// Records what the window would be told.
struct RicevitoreFinto : TRicevitoreSetupNotarel {
    std::vector<std::string> Stati;
    int Fini = 0;
    void SetupNotarelProgresso(const std::string& stato) override { Stati.push_back(stato); }
    void SetupNotarelTerminato(TNotarelSetupWorker& worker) override {
        ++Fini;
        EXPECT_EQ(worker.FModulo, this);
    }
};

// A model check whose "python" is a shell script of the test: it keeps a copy of the
// program it was given and what it was asked to run, then does `corpo`.
struct ControlloFinto {
    CasaProva casa;
    RicevitoreFinto ricevitore;
    TNotarelSetupWorker worker{&ricevitore};

    explicit ControlloFinto(const std::string& corpo) {
        ScriviProgrammaFinto(casa.Ambiente() + "bin", "python",
                             "cp \"$1\" \"$HOME/programma.py\"; echo \"$1\" > \"$HOME/argomenti\"; echo \"$2\" >> "
                             "\"$HOME/argomenti\"\n" + corpo);
        worker.FSoloModelli = true;
    }
};

}  // namespace

TEST(SetupNotarel, LinesBecomeStatusAndLog) {
    struct Caso {
        const char* nome;
        const char* uscita;  // printf format of the fake python
        std::vector<std::string> stati;
        const char* log;
    };
    const Caso casi[] = {
        {"carriage returns redraw one line", "ZOR_SETUP: uno\\rZOR_SETUP:  due \\rtre 10%%\\r",
         {"uno", "due", "tre 10%"}, "ZOR_SETUP: uno\nZOR_SETUP:  due\ntre 10%\n"},
        {"last line without line feed", "prima\\n\\n   \\nultima", {"prima", "ultima"}, "prima\nultima\n"},
        {"CR LF makes one line", "a\\r\\nb\\r\\n", {"a", "b"}, "a\nb\n"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ControlloFinto f(std::string("printf '") + c.uscita + "'; touch \"$HOME/.local/share/Tobrisa/notarel-venv/bin/notarel\"");
        f.worker.Execute();
        EXPECT_EQ(f.ricevitore.Stati, c.stati);
        EXPECT_EQ(f.worker.FLog, c.log);
        EXPECT_TRUE(f.worker.FSuccesso) << f.worker.FMessaggio;
        EXPECT_EQ(f.worker.FStato, c.stati.back());
        EXPECT_EQ(f.ricevitore.Fini, 1);
    }
}

TEST(SetupNotarel, StatusIsCutTo140BytesAndTheLogToItsLast6000) {
    TNotarelSetupWorker worker(nullptr);
    const std::string lunga(300, 'x');
    std::string pendente = "ZOR_SETUP:   " + lunga + "\n";
    worker.ElaboraRigheSetup(pendente);
    EXPECT_EQ(worker.FStato, std::string(140, 'x'));
    EXPECT_EQ(worker.FLog, "ZOR_SETUP:   " + lunga + "\n");
    EXPECT_TRUE(pendente.empty());

    worker.FLog.clear();
    std::string righe;
    for (int i = 0; i < 70; ++i) {
        const std::string numero = std::to_string(1000 + i);
        righe += numero + std::string(95, 'a' + i % 26) + "\n";  // 100 bytes with its line feed
    }
    pendente = righe + "resto";
    worker.ElaboraRigheSetup(pendente);
    ASSERT_EQ(righe.size(), 7000u);
    EXPECT_EQ(worker.FLog, righe.substr(1000));
    EXPECT_EQ(pendente, "resto");
}

TEST(SetupNotarel, ModelCheckRunsTheWrittenProgramWithNotarelAndCleansUp) {
    ControlloFinto f("echo ok");
    const std::string notarel = f.casa.file("notarel");
    ScriviTesto(notarel, "#!/bin/sh\n");
    f.casa.Variabili().Imposta("ZOR_NOTAREL_EXECUTABLE", notarel);
    f.worker.Execute();
    EXPECT_TRUE(f.worker.FSuccesso) << f.worker.FMessaggio;
    EXPECT_EQ(LeggiTesto(f.casa.file("programma.py")), kProgrammaControlloModelli);
    const std::string argomenti = LeggiTesto(f.casa.file("argomenti"));
    const std::string programma = argomenti.substr(0, argomenti.find('\n'));
    EXPECT_EQ(argomenti.substr(programma.size() + 1), notarel + "\n");
    EXPECT_EQ(std::filesystem::path(programma).parent_path().string() + "/", platform::CartellaTemporanea());
    EXPECT_NE(std::filesystem::path(programma).filename(), "zor_modelli_notarel.py");
    EXPECT_FALSE(std::filesystem::exists(programma));
}

TEST(SetupNotarel, FailuresNameTheirCause) {
    {
        SCOPED_TRACE("exit 0 while notarel is still missing");
        ControlloFinto f("exit 0");
        f.worker.Execute();
        EXPECT_FALSE(f.worker.FSuccesso);
        EXPECT_EQ(f.worker.FMessaggio, "Installazione non riuscita (codice 0).");
    }
    {
        SCOPED_TRACE("exit status 7");
        ControlloFinto f("echo rotto; exit 7");
        f.worker.Execute();
        EXPECT_EQ(f.worker.FMessaggio, "Installazione non riuscita (codice 7).");
        EXPECT_EQ(f.worker.FLog, "rotto\n");
    }
    {
        SCOPED_TRACE("install scripts missing");
        CasaProva casa;
        RicevitoreFinto ricevitore;
        TNotarelSetupWorker worker(&ricevitore);
        worker.FScriptInstallazione = {casa.file("bootstrap_macos.sh"), casa.file("install_runtime.py")};
        ScriviTesto(worker.FScriptInstallazione.Bootstrap, "exit 0\n");
        worker.Execute();
        EXPECT_FALSE(worker.FSuccesso);
        EXPECT_EQ(worker.FMessaggio, "Il pacchetto di installazione di Notarel non è presente nell’app.");
        EXPECT_EQ(ricevitore.Fini, 1);
    }
}

TEST(SetupNotarel, CancelStopsTheWholeProcessGroupWithoutMessage) {
    ControlloFinto f("sleep 60 & echo $! > \"$HOME/nipote\"; echo partito; wait");
    std::thread filo([&] { f.worker.Execute(); });
    const std::string nipote = f.casa.file("nipote");
    for (int i = 0; i < 500 && LeggiTesto(nipote).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const pid_t pid = static_cast<pid_t>(std::stol(LeggiTesto(nipote)));
    f.worker.Terminate();
    filo.join();
    EXPECT_TRUE(f.worker.FAnnullato);
    EXPECT_FALSE(f.worker.FSuccesso);
    EXPECT_EQ(f.worker.FMessaggio, "");
    EXPECT_EQ(f.ricevitore.Fini, 1);
    EXPECT_TRUE(SparitoEntro(pid, 2000));
    EXPECT_TRUE(RimastiInTemp("zor_modelli_notarel_").empty());
}

// The shipped bootstrap makes the environment from Debian's python and installs the
// project's notarel; the model check then transcribes the test tone with it.
TEST(SetupNotarel, e2eInstallThenModelCheck) {
    CasaProva casa;
    RicevitoreFinto ricevitore;
    TNotarelSetupWorker installa(&ricevitore);
    installa.Execute();
    ASSERT_TRUE(installa.FSuccesso) << installa.FMessaggio << "\n" << installa.FLog;
    EXPECT_TRUE(std::filesystem::exists(casa.Ambiente() + "bin/notarel"));
    EXPECT_TRUE(std::filesystem::exists(casa.Ambiente() + "bin/python"));
    EXPECT_FALSE(RuntimeJsonContiene("\"cuda_ok\":true"));
    EXPECT_NE(std::find(ricevitore.Stati.begin(), ricevitore.Stati.end(), "Notarel installato."), ricevitore.Stati.end());

    ricevitore.Stati.clear();
    TNotarelSetupWorker controllo(&ricevitore);
    controllo.FSoloModelli = true;
    controllo.Execute();
    EXPECT_TRUE(controllo.FSuccesso) << controllo.FMessaggio << "\n" << controllo.FLog;
    ASSERT_FALSE(ricevitore.Stati.empty());
    EXPECT_EQ(ricevitore.Stati.front(), "Controllo dei modelli di Notarel (la prima volta li scarica)...");
    EXPECT_NE(controllo.FLog.find("Done: "), std::string::npos) << controllo.FLog;
}
