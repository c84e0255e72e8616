#include "ai/lavori_motore_ia.h"
#include "ai/motore_ia.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cartelle_sistema.h"
#include "support/ambiente_prova.h"
#include "support/file_temp.h"
#include "support/processi_prova.h"
#include "support/programmi_finti.h"

namespace {

namespace fs = std::filesystem;

TEST(MotoreIA, PlacesOfTheEngine) {
    CartellaTest dir;
    AmbienteProva ambiente;
    ambiente.Imposta("XDG_DATA_HOME", dir.file("dati"));
    EXPECT_EQ(PercorsoPythonSa3(), dir.file("dati") + "/Tobrisa/sa3-venv/bin/python");
    EXPECT_EQ(PercorsoSa3Exe(), dir.file("dati") + "/Tobrisa/sa3-venv/bin/stable-audio");
    EXPECT_EQ(CartellaDatiIA(), dir.file("dati") + "/Tobrisa/pesi");
    EXPECT_FALSE(RuntimePronto());
    ScriviProgrammaFinto(dir.file("dati/Tobrisa/sa3-venv/bin"), "python", "exit 0");
    EXPECT_TRUE(RuntimePronto());
    // The test program has no resources folder of its own beside it.
    const std::string attesa = fs::is_directory(platform::CartellaRisorse() + "/tools/inventa")
                                   ? platform::CartellaRisorse() + "/tools/inventa/"
                                   : platform::CartellaEseguibile() + "/tools/inventa/";
    EXPECT_EQ(CartellaHelper(), attesa);
}

// The status script's answers, through a python stand-in that prints what the test planted
// after checking its arguments.
TEST(MotoreIA, WeightsStatus) {
    CartellaTest dir;
    const std::string helper = dir.file("helper") + "/", dati = dir.file("pesi");
    const std::string risposta = dir.file("risposta");
    const std::string python = ScriviProgrammaFinto(dir.percorso(), "python",
        "[ \"$1 $2 $3 $4 $5\" = \"" + helper + "zor_pesi.py status medium --home " + dati + "\" ] || exit 9\n"
        "cat \"" + risposta + "\"; exit $(cat \"" + risposta + ".codice\")");
    EXPECT_EQ(StatoPesi("medium", python, helper, dati), "NOHELPER");
    fs::create_directories(helper);
    std::ofstream(helper + "zor_pesi.py") << "";
    EXPECT_EQ(StatoPesi("medium", python, helper, dati), "NOHELPER") << "zor_audio.py missing";
    std::ofstream(helper + "zor_audio.py") << "";
    struct Caso {
        const char* uscita;
        int codice;
        const char* stato;
    } casi[] = {
        {"OK zor\nOK default\n", 0, "default"},
        {"checking\nOK zor\n", 0, "zor"},
        {"ok default ok zor\n", 0, "MISSING"},
        {"OK default\n", 1, "MISSING"},
        {"", 0, "MISSING"},
    };
    for (const Caso& c : casi) {
        std::ofstream(risposta) << c.uscita;
        std::ofstream(risposta + ".codice") << c.codice;
        EXPECT_EQ(StatoPesi("medium", python, helper, dati), c.stato) << c.uscita << " " << c.codice;
    }
    EXPECT_EQ(StatoPesi("medium", dir.file("manca"), helper, dati), "MISSING");
}

TEST(LavoriMotoreIA, WeightsProgressLines) {
    std::vector<int32_t> avanzamenti;
    TScaricaPesiWorker w({[&](int32_t p) { avanzamenti.push_back(p); }, nullptr}, "", "", "", "", "");
    for (const char* riga : {"  5%|## ", "6%|###", "6%|####", "Downloading 45%|", "%|x", "ERRORE rete", "ERRORE 7%|x", "", "fine"})
        w.ElaboraRiga(riga);
    EXPECT_EQ(avanzamenti, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(w.RigaErrore, "ERRORE rete") << "a line with \"%|\" is progress text, not an error";
    EXPECT_EQ(w.UltimaRiga, "fine");
}

TEST(LavoriMotoreIA, InstallerStepLines) {
    std::vector<std::string> passi;
    TInstallaMotoreWorker w(
        {[&](int32_t p, const std::string& s) { passi.push_back(std::to_string(p) + " " + s); }, nullptr}, "", "");
    for (const char* riga : {"=== 1/8 Python ===", "pip ...", "=== 3/8 Demucs ===", "=== Modelli ===", "=== 9/8 ===",
                             "=== x/8 altro ===", "ERRORE disco", "MOTORE_OK"})
        w.ElaboraRiga(riga);
    EXPECT_EQ(passi, (std::vector<std::string>{"0 1/8 Python", "25 3/8 Demucs", "25 Modelli", "100 9/8", "100 x/8 altro"}));
    EXPECT_TRUE(w.MotoreOk);
    EXPECT_EQ(w.RigaErrore, "ERRORE disco");
}

struct TFine {
    bool Chiamata = false, Ok = false, Annullato = false;
    std::string Errore;
};

// The weights job on a python stand-in that speaks the repair's protocol: progress split by
// carriage returns, an error line, its exit code; and the job stopped midway.
TEST(LavoriMotoreIA, WeightsJob) {
    CartellaTest dir;
    const std::string helper = dir.file("helper") + "/";
    fs::create_directories(helper);
    const std::string argomenti = dir.file("argomenti");
    const std::string python = ScriviProgrammaFinto(dir.percorso(), "python", "echo \"$@\" > \"" + argomenti + "\"\nexec sh \"$1\"");
    struct Caso {
        const char* script;
        bool ok;
        const char* errore;
        std::vector<int32_t> avanzamenti;
    } casi[] = {
        {"printf '5%%|##\\r6%%|###\\r6%%|###\\n'; echo 'ultima'", true, "", {5, 6}},
        {"echo 'ERRORE: file danneggiato'; echo dopo; exit 2", false, "ERRORE: file danneggiato", {}},
        {"echo 'niente da fare'; printf 'senza a capo'; exit 1", false, "senza a capo", {}},
    };
    for (const Caso& c : casi) {
        std::ofstream(helper + "zor_pesi.py") << c.script << "\n";
        std::vector<int32_t> avanzamenti;
        TFine fine;
        TScaricaPesiWorker w({[&](int32_t p) { avanzamenti.push_back(p); },
                              [&](bool ok, bool annullato, const std::string& errore) { fine = {true, ok, annullato, errore}; }},
                             python, helper, dir.file("pesi"), "small-music", "https://esempio.invalid/zor_pesi");
        w.Avvia();
        w.Attendi();
        EXPECT_TRUE(fine.Chiamata) << c.script;
        EXPECT_EQ(fine.Ok, c.ok) << c.script;
        EXPECT_FALSE(fine.Annullato);
        EXPECT_EQ(fine.Errore, c.errore) << c.script;
        EXPECT_EQ(avanzamenti, c.avanzamenti) << c.script;
    }
    std::ifstream in(argomenti);
    std::string riga;
    std::getline(in, riga);
    EXPECT_EQ(riga, helper + "zor_pesi.py ripara small-music --home " + dir.file("pesi") + " --url https://esempio.invalid/zor_pesi");

    std::ofstream(helper + "zor_pesi.py") << "echo 1%|\nsleep 30 &\nwait\n";
    TFine fine;
    TScaricaPesiWorker w({nullptr, [&](bool ok, bool annullato, const std::string& e) { fine = {true, ok, annullato, e}; }},
                         python, helper, dir.file("pesi"), "medium", "https://esempio.invalid/zor_pesi");
    w.Avvia();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    w.Termina();
    w.Attendi();
    EXPECT_TRUE(fine.Annullato);
    EXPECT_FALSE(fine.Ok);
    EXPECT_TRUE(ProcessiRimasti(dir.percorso().string()).empty());
}

TEST(LavoriMotoreIA, InstallerJob) {
    CartellaTest dir;
    const std::string python = dir.file("venv/bin/python");
    struct Caso {
        std::string script;
        bool ok;
        const char* errore;
    } casi[] = {
        {"echo '=== 1/8 Python ==='; mkdir -p " + dir.file("venv/bin") + "; touch " + python + "; echo MOTORE_OK", true, ""},
        {"echo MOTORE_OK; echo poi male; exit 1", false, "poi male"},
        {"echo '=== 2/8 x ==='; echo 'ERRORE: niente rete'; echo fine; exit 1", false, "ERRORE: niente rete"},
        {"echo qualcosa; exit 0", false, "qualcosa"},
    };
    for (const Caso& c : casi) {
        fs::remove_all(dir.file("venv"));
        const std::string script = dir.file("installa_motore_macos.sh");
        std::ofstream(script) << c.script << "\n";
        TFine fine;
        TInstallaMotoreWorker w({nullptr, [&](bool ok, bool annullato, const std::string& e) { fine = {true, ok, annullato, e}; }},
                                script, python);
        w.Avvia();
        w.Attendi();
        EXPECT_TRUE(fine.Chiamata);
        EXPECT_EQ(fine.Ok, c.ok) << c.script;
        EXPECT_EQ(fine.Errore, c.errore) << c.script;
    }
    // MOTORE_OK with exit 0 but no engine python afterwards is no success, with no message.
    fs::remove_all(dir.file("venv"));
    std::ofstream(dir.file("solo_ok.sh")) << "echo MOTORE_OK\n";
    TFine senza;
    TInstallaMotoreWorker w({nullptr, [&](bool ok, bool annullato, const std::string& e) { senza = {true, ok, annullato, e}; }},
                            dir.file("solo_ok.sh"), python);
    w.Avvia();
    w.Attendi();
    EXPECT_FALSE(senza.Ok);
    EXPECT_EQ(senza.Errore, "");

    // A stop ends the script and what it started.
    std::ofstream(dir.file("lungo.sh")) << "echo '=== 1/8 Python ==='\nsleep 30 &\nwait\n";
    TFine fermato;
    TInstallaMotoreWorker lungo({nullptr, [&](bool ok, bool annullato, const std::string& e) { fermato = {true, ok, annullato, e}; }},
                                dir.file("lungo.sh"), python);
    lungo.Avvia();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    lungo.Termina();
    lungo.Attendi();
    EXPECT_TRUE(fermato.Annullato);
    EXPECT_FALSE(fermato.Ok);
    EXPECT_TRUE(ProcessiRimasti(dir.percorso().string()).empty());
}

}  // namespace
