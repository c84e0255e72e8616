/*
 * Checks the start of a program detached from its caller, which must get its arguments unchanged,
 * lead a session of its own and not count among the test's children. A shell script written into a
 * temporary folder records what it sees, and the test polls for that record because it has no
 * child to wait for. Failed starts must return false with a message that begins as expected.
 */
#include "platform/processo_staccato.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/file_temp.h"
#include "support/processi_prova.h"
#include "support/programmi_finti.h"

namespace {

namespace fs = std::filesystem;

// The program is not waited for: its record shows up a little later.
std::string AttendiFile(const std::string& percorso) {
    // Gives up after 20 seconds, so a program that leaves no record cannot hang the test.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(percorso) && std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ContenutoFile(percorso);
}

TEST(AvviaStaccato, ProgrammaAvviatoSenzaRestareFiglio) {
    CartellaTest dir;
    const std::string fatto = dir.file("fatto");
    // It records its arguments, its stdin and whether it leads a session, then lives on.
    const std::string programma = ScriviProgrammaFinto(
        dir.percorso(), "apritore",
        "{ printf '%s|' \"$@\"; [ \"$(ps -o sid= -p $$ | tr -d ' ')\" = \"$$\" ] && printf 'sessione'; } > \"$0.tmp\" "
        "&& /bin/mv \"$0.tmp\" \"" + fatto + "\"\nexec sleep 1");
    // Text from an earlier failure must be cleared by a successful start.
    std::string errore = "vecchio";
    ASSERT_TRUE(platform::AvviaStaccato(programma, {"a b", "$HOME", "--opzione"}, errore)) << errore;
    EXPECT_EQ(errore, "");
    // Right away, and while the program still runs, nothing of it is a child of ours.
    EXPECT_EQ(ProcessiRimasti(dir.file("nessuno")), std::vector<std::string>{});
    // The script writes under another name and then moves the file, so a record that exists is
    // whole.
    EXPECT_EQ(AttendiFile(fatto), "a b|$HOME|--opzione|sessione");
    EXPECT_EQ(ProcessiRimasti(dir.file("nessuno")), std::vector<std::string>{});
}

TEST(AvviaStaccato, ProgrammaCheNonPartePortaIlMotivo) {
    CartellaTest dir;
    const std::string nonEseguibile = dir.file("testo");
    // Created without execute permission: the file is there but cannot be run.
    std::ofstream(nonEseguibile) << "x";
    const struct {
        std::string programma;
        const char* inizio;
    } casi[] = {{dir.file("manca"), "Impossibile avviare "},
                {nonEseguibile, "Impossibile avviare "},
                {"relativo/programma", "Percorso del programma non assoluto: "},
                {"tobrisa_nessun_programma_simile", "Programma non trovato: "}};
    for (const auto& c : casi) {
        std::string errore;
        EXPECT_FALSE(platform::AvviaStaccato(c.programma, {}, errore)) << c.programma;
        // rfind with position 0 matches at the start of the text and nowhere else.
        EXPECT_EQ(errore.rfind(c.inizio, 0), 0u) << errore;
        EXPECT_EQ(ProcessiRimasti(dir.file("nessuno")), std::vector<std::string>{}) << c.programma;
    }
}

}  // namespace
