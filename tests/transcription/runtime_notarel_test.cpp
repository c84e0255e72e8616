#include "transcription/runtime_notarel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/processo.h"
#include "services/lingua.h"
#include "transcription/notarel_prova.h"

using namespace notarel_prova;

namespace {

// Runs the test inside a folder and comes back.
class DentroCartella {
public:
    explicit DentroCartella(const std::string& cartella) : prima_(std::filesystem::current_path()) {
        std::filesystem::current_path(cartella);
    }
    ~DentroCartella() { std::filesystem::current_path(prima_); }

private:
    std::filesystem::path prima_;
};

}  // namespace

TEST(RuntimeNotarel, EnvironmentFolderFollowsTheDataFolder) {
    CasaProva casa;
    EXPECT_EQ(CartellaRuntimeNotarel(), casa.Ambiente());
    casa.Variabili().Imposta("XDG_DATA_HOME", casa.file("dati"));
    EXPECT_EQ(CartellaRuntimeNotarel(), casa.file("dati") + "/Tobrisa/notarel-venv/");
    casa.Variabili().Imposta("XDG_DATA_HOME", "relativa");
    EXPECT_EQ(CartellaRuntimeNotarel(), casa.Ambiente());
}

TEST(RuntimeNotarel, NotarelIsTheOverrideThenTheEnvironmentsNeverTheCurrentFolders) {
    CasaProva casa;
    // A bare "notarel" planted in the current folder does not count as installed.
    ScriviTesto(casa.file("notarel"), "#!/bin/sh\n");
    const DentroCartella qui(casa.file(""));
    EXPECT_EQ(PercorsoNotarel(), "notarel");
    EXPECT_FALSE(NotarelInstallato());

    casa.Variabili().Imposta("ZOR_NOTAREL_EXECUTABLE", casa.file("manca"));
    EXPECT_EQ(PercorsoNotarel(), "notarel");

    ScriviTesto(casa.Ambiente() + "bin/notarel", "#!/bin/sh\n");
    EXPECT_EQ(PercorsoNotarel(), casa.Ambiente() + "bin/notarel");
    EXPECT_TRUE(NotarelInstallato());

    const std::string altro = casa.file("altro/notarel");
    ScriviTesto(altro, "#!/bin/sh\n");
    casa.Variabili().Imposta("ZOR_NOTAREL_EXECUTABLE", altro);
    std::filesystem::remove_all(casa.Ambiente());
    EXPECT_EQ(PercorsoNotarel(), altro);
    EXPECT_TRUE(NotarelInstallato());
}

TEST(RuntimeNotarel, PythonAndFfprobeComeFromAbsolutePlacesOnly) {
    CasaProva casa;
    ScriviProgrammaFinto(casa.file(""), "python3", "exit 0");
    ScriviProgrammaFinto(casa.file(""), "ffprobe", "exit 0");
    casa.Variabili().Imposta("PATH", ".:" + casa.file("vuota") + ":/usr/bin:/bin");
    const DentroCartella qui(casa.file(""));
    EXPECT_EQ(PercorsoPythonNotarel(), platform::CercaEseguibile("python3"));
    EXPECT_EQ(PercorsoPythonNotarel().rfind("/", 0), 0u);
    EXPECT_EQ(PercorsoFfprobe(), "/usr/bin/ffprobe");

    casa.Variabili().Imposta("ZOR_FFPROBE_EXECUTABLE", casa.file("manca"));
    EXPECT_EQ(PercorsoFfprobe(), "/usr/bin/ffprobe");
    casa.Variabili().Imposta("ZOR_FFPROBE_EXECUTABLE", casa.file("ffprobe"));
    EXPECT_EQ(PercorsoFfprobe(), casa.file("ffprobe"));

    casa.Variabili().Imposta("PATH", casa.file("vuota"));
    EXPECT_EQ(PercorsoPythonNotarel(), "python3");
    casa.PythonDiSistema();
    EXPECT_EQ(PercorsoPythonNotarel(), casa.Ambiente() + "bin/python");
}

TEST(RuntimeNotarel, DiagnosticsScriptOverrideMustNameAFile) {
    CasaProva casa;
    const std::string spedito = PercorsoScriptDiagnostica();
    EXPECT_TRUE(std::filesystem::is_regular_file(spedito)) << spedito;
    casa.Variabili().Imposta("ZOR_NOTAREL_DIAGNOSTICS_SCRIPT", casa.file("manca.py"));
    EXPECT_EQ(PercorsoScriptDiagnostica(), spedito);
    ScriviTesto(casa.file("mio.py"), "");
    casa.Variabili().Imposta("ZOR_NOTAREL_DIAGNOSTICS_SCRIPT", casa.file("mio.py"));
    EXPECT_EQ(PercorsoScriptDiagnostica(), casa.file("mio.py"));
}

TEST(RuntimeNotarel, RuntimeJsonContieneIgnoresBlanks) {
    struct Caso {
        const char* nome;
        const char* testo;  // nullptr: no file
        bool atteso;
    };
    const Caso casi[] = {
        {"no file", nullptr, false},
        {"compact", "{\"cuda_ok\":true}", true},
        {"blanks around the colon", "{ \"cuda_ok\" :  true }", true},
        {"false", "{\"cuda_ok\": false}", false},
        {"split across lines", "{\"cuda_ok\":\ntrue}", false},
        {"empty", "", false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        CasaProva casa;
        if (c.testo) ScriviTesto(casa.Ambiente() + "zor-runtime.json", c.testo);
        EXPECT_EQ(RuntimeJsonContiene("\"cuda_ok\":true"), c.atteso);
    }
}

TEST(RuntimeNotarel, ComponentsButtonTexts) {
    SetLanguage(langEN);
    EXPECT_EQ(TestoBottoneComponenti(), "Components / models");
    EXPECT_EQ(SuggerimentoBottoneComponenti(),
              "Checks the Notarel components and the recognition models; installs or downloads them if missing.");
    SetLanguage(langIT);
    EXPECT_EQ(TestoBottoneComponenti(), "Componenti / modelli");
    EXPECT_EQ(SuggerimentoBottoneComponenti(),
              "Controlla i componenti di Notarel e i modelli del riconoscimento; se mancano li installa o li scarica.");
}
