/*
 * Exercises starting, reading, waiting for and stopping child processes, largely with helper
 * programs that echo arguments, flood their streams, sleep or exit in a chosen way. Two routes are
 * covered: a Processo object, started with Avvia and then waited for or stopped step by step, and
 * EseguiProgramma, which does the whole run in one call and returns its result. Callbacks for each
 * block of output and each turn of the wait let a test watch or cancel a run under way. Some tests
 * change the environment, the current folder or the UI hook, which belong to the whole process and
 * would reach later tests if not reset.
 */
#include "platform/processo.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/cartella_temp.h"
#include "platform/cede_ui.h"
#include "platform/tempo.h"
#include "support/processi_prova.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string Helper(const std::string& nome) { return std::string(TOBRISA_TEST_HELPERS_DIR) + "/" + nome; }

// A newline at the end adds no empty last line: "a\nb\n" gives two lines, as "a\nb" does.
std::vector<std::string> Righe(const std::string& testo) {
    std::vector<std::string> righe;
    std::istringstream flusso(testo);
    for (std::string riga; std::getline(flusso, riga);) righe.push_back(riga);
    return righe;
}

// What tobrisa_flood writes to one stream: the alphabet from `primo`, cycled.
std::string Motivo(char primo, size_t lunghezza) {
    std::string testo(lunghezza, ' ');
    // With 'a' as primo, index 25 gives 'z' and index 26 gives 'a' again.
    for (size_t i = 0; i < lunghezza; ++i) testo[i] = static_cast<char>(primo + i % 26);
    return testo;
}

// The iterator itself holds a descriptor open while it counts, so the result includes it. That
// cancels out when two counts are compared, which is the sole use made of it.
int DescrittoriAperti() {
    int conta = 0;
    for ([[maybe_unused]] const auto& voce : fs::directory_iterator("/proc/self/fd")) ++conta;
    return conta;
}

// Reads until `righe` lines of output have arrived, so the test knows the child is up.
std::vector<std::string> AttendiRighe(Processo& processo, size_t righe) {
    const uint64_t inizio = TickCountMs();
    // Uscita shows what has been read so far, so LeggiUscita must be called for more to arrive.
    // After 10 seconds the lines at hand are returned, and the caller's check on their number
    // fails instead of the test hanging.
    while (std::count(processo.Uscita().begin(), processo.Uscita().end(), '\n') < static_cast<long>(righe) &&
           TickCountMs() - inizio < 10000) {
        processo.LeggiUscita(10);
    }
    return Righe(processo.Uscita());
}

TEST(ProcessoTest, ArgumentsArriveUnchangedOneByOne) {
    // Quotes, shell characters, a newline and empty strings, one of them last: a trip through a
    // shell or a joined command line would split, expand or drop some of them.
    const std::vector<std::string> argomenti = {
        "con spazi", "it's", "say \"hi\"", "città ü 日本", "", "-x", "--flag=1", "$HOME", "*.mid",
        "a\\b", "`ls`;|&>", " ", "riga\nnuova", ""};
    const RisultatoProgramma risultato = EseguiProgramma(Helper("tobrisa_echo_args"), argomenti);
    ASSERT_TRUE(risultato.avviato) << risultato.errore;
    EXPECT_EQ(risultato.codiceUscita, 0);
    std::vector<std::string> arrivati;
    size_t inizio = 0;
    // Each argument ends with a NUL, so an empty one shows as a NUL with nothing before it. After
    // the loop inizio stands behind the last NUL and must equal the size of the output, or there
    // were stray bytes.
    for (size_t nul; (nul = risultato.uscita.find('\0', inizio)) != std::string::npos; inizio = nul + 1) {
        arrivati.push_back(risultato.uscita.substr(inizio, nul - inizio));
    }
    EXPECT_EQ(inizio, risultato.uscita.size());
    EXPECT_EQ(arrivati, argomenti);
}

// A program started with its standard streams closed gets pipes numbered 0 to 2: putting the
// child's standard streams in place must not overwrite them. Run in a forked copy of this
// test that closes its own three and reports on a pipe of its own.
TEST(ProcessoTest, OutputArrivesWhenTheProgramHasNoStandardStreams) {
    int esito[2];
    ASSERT_EQ(pipe(esito), 0);
    const pid_t programma = fork();
    ASSERT_GE(programma, 0);
    if (programma == 0) {
        // The report end is duplicated at 100 or above and the low copies are closed, so the pipes
        // made next take the lowest free numbers, from 0 up, without touching it. Close-on-exec
        // keeps it from the helper.
        const int rapporto = fcntl(esito[1], F_DUPFD_CLOEXEC, 100);
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO, esito[0], esito[1]}) close(fd);
        OpzioniProcesso separati;
        separati.erroriUniti = false;
        const RisultatoProgramma r = EseguiProgramma(Helper("tobrisa_echo_args"), {"uno", "due"}, separati);
        const std::string visto = std::string(r.uscita) + "|" + std::to_string(r.codiceUscita) + "|" + r.errore;
        if (write(rapporto, visto.data(), visto.size()) < 0) _exit(2);
        // _exit ends the forked copy on the spot; it must not return into the test framework and
        // run the remaining tests a second time.
        _exit(0);
    }
    // While the parent keeps its own copy of the write end, read would not see the end of the
    // stream and the loop below would not finish.
    close(esito[1]);
    std::string visto;
    char blocco[256];
    for (ssize_t letti; (letti = read(esito[0], blocco, sizeof blocco)) > 0;) visto.append(blocco, static_cast<size_t>(letti));
    close(esito[0]);
    ASSERT_EQ(waitpid(programma, nullptr, 0), programma);
    // Two arguments of 3 bytes plus a NUL make 8 bytes, then come "|0|" for exit code 0 and an
    // empty error: 11 in all.
    EXPECT_EQ(visto, std::string("uno\0due\0|0|", 11));
}

// One case: how many bytes the helper writes to each stream and whether stderr is merged into
// stdout. The name becomes part of the test's name, where GoogleTest accepts letters, digits and
// underscores.
struct Flood {
    const char* nome;
    size_t uscita;
    size_t errori;
    bool uniti;
};

class ProcessoFloodTest : public ::testing::TestWithParam<Flood> {};

TEST_P(ProcessoFloodTest, LargeOutputArrivesWholeInChunksOfAtMost4096) {
    const Flood flood = GetParam();
    size_t bloccoMassimo = 0;
    size_t totaleUscita = 0;
    size_t totaleErrori = 0;
    OpzioniProcesso opzioni;
    opzioni.erroriUniti = flood.uniti;
    // Sums the blocks by stream as they arrive. The totals are later compared with the sizes
    // requested, so a block that reached the collected text but not the callback, or came twice,
    // would show.
    opzioni.suBlocco = [&](Flusso flusso, std::string_view blocco) {
        bloccoMassimo = std::max(bloccoMassimo, blocco.size());
        (flusso == Flusso::Uscita ? totaleUscita : totaleErrori) += blocco.size();
    };
    OpzioniAttesa attesa;
    attesa.limiteMs = 120000;  // a blocked child fails the test instead of hanging it
    const RisultatoProgramma risultato =
        EseguiProgramma(Helper("tobrisa_flood"), {std::to_string(flood.uscita), std::to_string(flood.errori)},
                        opzioni, attesa);
    ASSERT_TRUE(risultato.avviato) << risultato.errore;
    ASSERT_EQ(risultato.esito, EsitoAttesa::Finito);
    EXPECT_EQ(risultato.codiceUscita, 0);
    EXPECT_LE(bloccoMassimo, 4096u);
    if (flood.uniti) {
        EXPECT_EQ(risultato.uscita.size(), flood.uscita + flood.errori);
        EXPECT_EQ(totaleUscita, flood.uscita + flood.errori);
        EXPECT_TRUE(risultato.errori.empty());
        // Merged streams mix in an order that changes from run to run, so the text cannot be
        // compared. The helper writes capitals to stderr alone, which lets their number stand for
        // the bytes of errors.
        EXPECT_EQ(std::count_if(risultato.uscita.begin(), risultato.uscita.end(), ::isupper),
                  static_cast<long>(flood.errori));
    } else {
        EXPECT_EQ(totaleUscita, flood.uscita);
        EXPECT_EQ(totaleErrori, flood.errori);
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of text, as
        // EXPECT_EQ would.
        EXPECT_TRUE(risultato.uscita == Motivo('a', flood.uscita));
        EXPECT_TRUE(risultato.errori == Motivo('A', flood.errori));
    }
}

INSTANTIATE_TEST_SUITE_P(Flood, ProcessoFloodTest,
                         ::testing::Values(Flood{"ErrorsMerged", 0, 10'000'000, true},
                                           Flood{"BothMerged", 3'000'000, 10'000'000, true},
                                           Flood{"BothApart", 5'000'000, 10'000'000, false}),
                         [](const ::testing::TestParamInfo<Flood>& caso) { return std::string(caso.param.nome); });

TEST(ProcessoTest, ExitCodesAndSignalsAreReported) {
    struct Caso {
        std::string argomento;
        int codice;
        int segnale;
    };
    // A killed child has no exit code of its own: the code is 128 plus the signal, 137 for
    // SIGKILL, and segnale tells it from a program that really exits with 137.
    for (const Caso& caso : {Caso{"0", 0, 0}, Caso{"3", 3, 0}, Caso{"kill", 128 + SIGKILL, SIGKILL}}) {
        const RisultatoProgramma risultato = EseguiProgramma(Helper("tobrisa_exit"), {caso.argomento});
        ASSERT_TRUE(risultato.avviato) << risultato.errore;
        EXPECT_EQ(risultato.codiceUscita, caso.codice) << caso.argomento;
        EXPECT_EQ(risultato.segnale, caso.segnale) << caso.argomento;
    }
}

TEST(ProcessoTest, StartFailuresAreReportedNotRaised) {
    struct Caso {
        std::string programma;
        std::string cartella;
        std::string nelMessaggio;
    };
    const std::string mancante = CartellaTemporanea() + "non_esiste/programma";
    // In order: an absolute path that does not exist, a bare name that is not on PATH, a relative
    // path with a slash, which is refused, and a good program with a missing working folder.
    for (const Caso& caso : {Caso{mancante, "", mancante}, Caso{"tobrisa_nessun_programma_simile", "", "non trovato"},
                             Caso{"tests/helpers/tobrisa_exit", "", "non assoluto"},
                             Caso{Helper("tobrisa_exit"), CartellaTemporanea() + "non_esiste", "non_esiste"}}) {
        OpzioniProcesso opzioni;
        opzioni.cartella = caso.cartella;
        Processo processo;
        EXPECT_FALSE(processo.Avvia(caso.programma, {"0"}, opzioni));
        EXPECT_NE(processo.Errore().find(caso.nelMessaggio), std::string::npos) << processo.Errore();
        EXPECT_FALSE(processo.Avviato());
        EXPECT_FALSE(processo.InEsecuzione());
        // Waiting for a process that did not start must report it as ended, not block.
        EXPECT_EQ(AttendiProcesso(processo), EsitoAttesa::Finito);
        const RisultatoProgramma risultato = EseguiProgramma(caso.programma, {"0"}, opzioni);
        EXPECT_FALSE(risultato.avviato);
        EXPECT_FALSE(risultato.errore.empty());
    }
}

TEST(ProcessoTest, SecondStartWhileRunningIsRefused) {
    Processo processo;
    ASSERT_TRUE(processo.Avvia(Helper("tobrisa_sleeper"), {"30000"})) << processo.Errore();
    // The refused start must leave the running child alone, as the next check shows.
    EXPECT_FALSE(processo.Avvia(Helper("tobrisa_exit"), {"0"}));
    EXPECT_TRUE(processo.InEsecuzione());
    processo.Ferma();
    // Once stopped, the same object can be started again, and the exit code read afterwards is
    // that of the new child.
    ASSERT_TRUE(processo.Avvia(Helper("tobrisa_exit"), {"3"})) << processo.Errore();
    EXPECT_EQ(AttendiProcesso(processo), EsitoAttesa::Finito);
    EXPECT_EQ(processo.CodiceUscita(), 3);
}

TEST(ProcessoTest, AttendiFineWaitsAtMostItsLimit) {
    Processo lungo;
    ASSERT_TRUE(lungo.Avvia(Helper("tobrisa_sleeper"), {"30000"})) << lungo.Errore();
    // When the limit passes, AttendiFine returns false and leaves the child running.
    // AttendiProcesso with limiteMs differs: there the child is stopped.
    EXPECT_FALSE(lungo.AttendiFine(100));
    EXPECT_TRUE(lungo.InEsecuzione());
    Processo breve;
    ASSERT_TRUE(breve.Avvia(Helper("tobrisa_exit"), {"3"})) << breve.Errore();
    EXPECT_TRUE(breve.AttendiFine(10000));
    EXPECT_EQ(breve.CodiceUscita(), 3);
}

TEST(ProcessoTest, WorkingFolderAndEnvironmentTakeEffect) {
    const fs::path cartella = fs::path(CartellaTemporanea()) / "lavoro città";
    fs::create_directories(cartella);
    // Set in the test's own environment to cover three cases: a variable passed on, one taken out
    // and one given a new value. TOBRISA_NUOVA exists for the child alone.
    setenv("TOBRISA_EREDITATA", "sì", 1);
    setenv("TOBRISA_RIMOSSA", "x", 1);
    setenv("TOBRISA_SOSTITUITA", "vecchia", 1);
    OpzioniProcesso opzioni;
    opzioni.cartella = cartella.string();
    opzioni.imposta = {{"TOBRISA_NUOVA", "a b=c"}, {"TOBRISA_SOSTITUITA", "nuova"}};
    opzioni.rimuovi = {"TOBRISA_RIMOSSA"};
    const std::vector<std::string> nomi = {"TOBRISA_EREDITATA", "TOBRISA_RIMOSSA", "TOBRISA_SOSTITUITA",
                                           "TOBRISA_NUOVA"};
    RisultatoProgramma risultato = EseguiProgramma(Helper("tobrisa_env"), nomi, opzioni);
    ASSERT_TRUE(risultato.avviato) << risultato.errore;
    // The helper prints its working folder, then a line for each name in the order asked, then its
    // descriptor count. The path is made canonical because the child reports it with symbolic
    // links resolved.
    EXPECT_EQ(Righe(risultato.uscita),
              (std::vector<std::string>{fs::canonical(cartella).string(), "TOBRISA_EREDITATA=sì",
                                        "TOBRISA_RIMOSSA unset", "TOBRISA_SOSTITUITA=nuova",
                                        "TOBRISA_NUOVA=a b=c", "fds=0"}));

    OpzioniProcesso sostituito;
    // With the environment replaced, the child gets what imposta lists and nothing inherited, so
    // even PATH is unset. The helper still starts because its path is absolute.
    sostituito.ambienteSostituito = true;
    sostituito.imposta = {{"TOBRISA_NUOVA", "1"}};
    risultato = EseguiProgramma(Helper("tobrisa_env"), {"TOBRISA_EREDITATA", "PATH", "TOBRISA_NUOVA"}, sostituito);
    ASSERT_TRUE(risultato.avviato) << risultato.errore;
    const std::vector<std::string> righe = Righe(risultato.uscita);
    // One folder, three variables and the descriptor count make 5 lines. ASSERT stops the test
    // here if some are missing, as the lines below are read by index.
    ASSERT_EQ(righe.size(), 5u) << risultato.uscita;
    EXPECT_EQ(righe[0], fs::current_path().string());
    EXPECT_EQ(righe[1], "TOBRISA_EREDITATA unset");
    EXPECT_EQ(righe[2], "PATH unset");
    EXPECT_EQ(righe[3], "TOBRISA_NUOVA=1");
    unsetenv("TOBRISA_EREDITATA");
    unsetenv("TOBRISA_RIMOSSA");
    unsetenv("TOBRISA_SOSTITUITA");
}

TEST(ProcessoTest, NoDescriptorReachesTheChildOrStaysOpenInTheParent) {
    const int primaDescrittori = DescrittoriAperti();
    // A descriptor opened without close-on-exec by some other part of the program.
    const int estraneo = open("/dev/null", O_RDONLY);
    ASSERT_GE(estraneo, 0);
    OpzioniProcesso separati;
    separati.erroriUniti = false;
    const RisultatoProgramma risultato = EseguiProgramma(Helper("tobrisa_env"), {}, separati);
    close(estraneo);
    ASSERT_TRUE(risultato.avviato) << risultato.errore;
    EXPECT_EQ(Righe(risultato.uscita).back(), "fds=0");
    {
        // Three ways for a Processo to end: stopped, failed at the start and left running to its
        // destructor. The block closes before the second count, so all three have had the chance
        // to close their pipe ends.
        Processo fermato;
        ASSERT_TRUE(fermato.Avvia(Helper("tobrisa_sleeper"), {"30000"}, separati));
        fermato.Ferma();
        Processo mancato;
        EXPECT_FALSE(mancato.Avvia("/nessun/programma", {}));
        Processo abbandonato;
        ASSERT_TRUE(abbandonato.Avvia(Helper("tobrisa_sleeper"), {"30000"}));
    }
    EXPECT_EQ(DescrittoriAperti(), primaDescrittori);
}

TEST(ProcessoTest, StopEndsAStubbornChildAndItsGrandchildWithinTheBoundedWait) {
    Processo processo;
    ASSERT_TRUE(processo.Avvia(Helper("tobrisa_sleeper"), {"30000", "stubborn", "grandchild"})) << processo.Errore();
    // Both ids must be out before the stop, since a SIGTERM that came too early could end the
    // child before it sets the signal aside.
    const std::vector<std::string> pid = AttendiRighe(processo, 2);
    ASSERT_EQ(pid.size(), 2u) << processo.Uscita();
    EXPECT_EQ(std::stoi(pid[0]), processo.Pid());
    const pid_t nipote = std::stoi(pid[1]);
    // The grandchild is in the group led by the child, which is how one signal sent to the group
    // reaches both.
    EXPECT_EQ(getpgid(nipote), processo.Pid());

    const uint64_t inizio = TickCountMs();
    processo.Ferma(300);
    // Leaves room over the 300 ms of grace for a loaded machine, yet stays far below the 30
    // seconds of sleep.
    EXPECT_LT(TickCountMs() - inizio, 5000u);
    EXPECT_TRUE(processo.Finito());
    EXPECT_FALSE(processo.InEsecuzione());
    EXPECT_EQ(processo.Segnale(), SIGKILL);
    EXPECT_TRUE(SparitoEntro(processo.Pid(), 2000));
    EXPECT_TRUE(SparitoEntro(nipote, 2000));
}

TEST(ProcessoTest, StopLeavesNoChildOfAPoliteChildBehind) {
    Processo processo;
    ASSERT_TRUE(processo.Avvia(Helper("tobrisa_sleeper"), {"30000", "grandchild"})) << processo.Errore();
    const std::vector<std::string> pid = AttendiRighe(processo, 2);
    ASSERT_EQ(pid.size(), 2u) << processo.Uscita();
    processo.Ferma();
    // SIGTERM was enough for the child, so no SIGKILL was needed for it; its grandchild must be
    // gone all the same.
    EXPECT_EQ(processo.Segnale(), SIGTERM);
    EXPECT_TRUE(SparitoEntro(std::stoi(pid[1]), 2000));
}

TEST(ProcessoTest, DestructorStopsAndReapsItsChild) {
    pid_t inCorsa;
    pid_t finito;
    {
        Processo lungo;
        ASSERT_TRUE(lungo.Avvia(Helper("tobrisa_sleeper"), {"30000"})) << lungo.Errore();
        inCorsa = lungo.Pid();
        Processo breve;  // ends on its own and is never polled
        ASSERT_TRUE(breve.Avvia(Helper("tobrisa_exit"), {"0"})) << breve.Errore();
        finito = breve.Pid();
        // Gives breve time to exit, so that its destructor meets a child that has ended but has
        // not been reaped yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (const pid_t pid : {inCorsa, finito}) {
        // A child still running would give 0 and a zombie its own id; -1 with ECHILD means it has
        // already been reaped. Signal 0 sends nothing and just asks whether the process exists.
        EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
        EXPECT_NE(kill(pid, 0), 0);
    }
}

// A program killed outright runs no destructor: its children must not go on writing. The
// copy of this test forked here starts one child from its main thread and one from a worker
// thread that has ended by then, hands their ids over and is killed.
TEST(ProcessoTest, ChildrenDieWithAKilledProgram) {
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    const pid_t programma = fork();
    ASSERT_GE(programma, 0);
    if (programma == 0) {
        close(tubo[0]);
        static Processo principale;
        static Processo delFilo;
        bool avviati = principale.Avvia(Helper("tobrisa_sleeper"), {"30000"});
        std::thread([&] { avviati = delFilo.Avvia(Helper("tobrisa_sleeper"), {"30000"}) && avviati; }).join();
        const pid_t figli[2] = {principale.Pid(), delFilo.Pid()};
        if (!avviati || write(tubo[1], figli, sizeof figli) != static_cast<ssize_t>(sizeof figli)) _exit(1);
        pause();
        _exit(0);
    }
    close(tubo[1]);
    pid_t figli[2] = {0, 0};
    // Waits until the ids arrive. If the copy exits without writing them, the stream ends and
    // letti is 0, which works because the write end was closed above. The value is checked after
    // the copy has been killed and reaped, so a failure leaves no copy behind.
    const ssize_t letti = read(tubo[0], figli, sizeof figli);
    close(tubo[0]);
    kill(programma, SIGKILL);
    ASSERT_EQ(waitpid(programma, nullptr, 0), programma);
    ASSERT_EQ(letti, static_cast<ssize_t>(sizeof figli));
    for (const pid_t figlio : figli) {
        EXPECT_TRUE(SparitoEntro(figlio, 5000)) << figlio;
        // Ends a child that outlived its program, so that a failed test leaves nothing running.
        // The id must be above 0, because kill with 0 would signal the test's own process group.
        if (figlio > 0 && !Sparito(figlio)) kill(figlio, SIGKILL);
    }
}

// Jobs start their programs from worker threads: the end of such a thread must not end them.
TEST(ProcessoTest, AChildOutlivesTheThreadThatStartedIt) {
    Processo processo;
    std::thread([&] { ASSERT_TRUE(processo.Avvia(Helper("tobrisa_sleeper"), {"30000"})) << processo.Errore(); }).join();
    // On Linux a parent-death signal follows the thread that created the child, not the whole
    // program, so a start that uses one has to allow for short-lived threads. Still running after
    // 300 ms, the child has survived the thread joined above.
    EXPECT_FALSE(processo.AttendiFine(300));
    processo.Ferma();
    EXPECT_EQ(processo.Segnale(), SIGTERM);
}

TEST(ProcessoTest, OutputIsDeliveredWhileTheChildRuns) {
    Processo processo;
    std::string ricevuto;
    OpzioniProcesso opzioni;
    opzioni.suBlocco = [&](Flusso, std::string_view blocco) { ricevuto.append(blocco); };
    ASSERT_TRUE(processo.Avvia(Helper("tobrisa_sleeper"), {"30000"}, opzioni)) << processo.Errore();
    std::atomic<bool> annulla = false;
    OpzioniAttesa attesa;
    attesa.annulla = &annulla;
    // Cancels as soon as a whole line has come through the callback. If output were held back
    // until the child's end, the wait would last the full 30 seconds and return Finito.
    attesa.perGiro = [&] {
        if (ricevuto.find('\n') != std::string::npos) annulla = true;
    };
    EXPECT_EQ(AttendiProcesso(processo, attesa), EsitoAttesa::Annullato);
    EXPECT_EQ(ricevuto, std::to_string(processo.Pid()) + "\n");
    EXPECT_EQ(processo.Uscita(), ricevuto);
}

TEST(ProcessoTest, CancelFromAnotherThreadStopsTheChild) {
    Processo processo;
    ASSERT_TRUE(processo.Avvia(Helper("tobrisa_sleeper"), {"30000"})) << processo.Errore();
    // Atomic because one thread writes the flag while the other reads it in its wait.
    std::atomic<bool> annulla = false;
    std::thread annullatore([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        annulla = true;
    });
    OpzioniAttesa attesa;
    attesa.annulla = &annulla;
    const EsitoAttesa esito = AttendiProcesso(processo, attesa);
    // Joined before the checks, as destroying a std::thread that is still joinable terminates the
    // program.
    annullatore.join();
    EXPECT_EQ(esito, EsitoAttesa::Annullato);
    EXPECT_TRUE(processo.Finito());
    EXPECT_EQ(processo.Segnale(), SIGTERM);
}

TEST(ProcessoTest, CancelFromThePerTurnCallbackAndTimeLimit) {
    Processo annullato;
    ASSERT_TRUE(annullato.Avvia(Helper("tobrisa_sleeper"), {"30000", "stubborn"})) << annullato.Errore();
    std::atomic<bool> annulla = false;
    int giri = 0;
    OpzioniAttesa attesa;
    attesa.annulla = &annulla;
    attesa.attesaFermaMs = 100;
    // Turns count once the child has said its process id, which it does only after setting
    // SIGTERM aside: a slow start (a loaded machine, a sanitizer) must not meet the SIGTERM.
    attesa.perGiro = [&] {
        if (annullato.Uscita().find('\n') != std::string::npos && ++giri == 3) annulla = true;
    };
    EXPECT_EQ(AttendiProcesso(annullato, attesa), EsitoAttesa::Annullato);
    // The turn that sets the flag is the last: perGiro is not called again while the child is
    // being stopped.
    EXPECT_EQ(giri, 3);
    EXPECT_EQ(annullato.Segnale(), SIGKILL);

    Processo scaduto;
    ASSERT_TRUE(scaduto.Avvia(Helper("tobrisa_sleeper"), {"30000"})) << scaduto.Errore();
    const uint64_t inizio = TickCountMs();
    OpzioniAttesa conLimite;
    conLimite.limiteMs = 200;
    EXPECT_EQ(AttendiProcesso(scaduto, conLimite), EsitoAttesa::Scaduto);
    // The limit may be noticed late but must not fire early.
    EXPECT_GE(TickCountMs() - inizio, 200u);
    EXPECT_TRUE(scaduto.Finito());
    EXPECT_EQ(scaduto.Segnale(), SIGTERM);
}

int chiamateCedeUI = 0;
void ContaCedeUI() { ++chiamateCedeUI; }

TEST(ProcessoTest, WaitingYieldsToTheUserInterface) {
    chiamateCedeUI = 0;
    AzzeraStatoCedeUI();
    HookCedeUI = ContaCedeUI;
    const RisultatoProgramma risultato = EseguiProgramma(Helper("tobrisa_sleeper"), {"250"});
    // Reset before the first ASSERT, which would otherwise leave the function on failure with the
    // counter still installed for later tests.
    HookCedeUI = nullptr;
    ASSERT_TRUE(risultato.avviato) << risultato.errore;
    EXPECT_EQ(risultato.esito, EsitoAttesa::Finito);
    EXPECT_EQ(risultato.codiceUscita, 0);
    EXPECT_GE(chiamateCedeUI, 1);
}

TEST(ProcessoTest, ABareNameIsLookedUpOnPath) {
    // With no argument after the command, $0 is the name the shell was started under. Printing
    // "sh" shows that the child receives the bare name, not the path at which it was found.
    const RisultatoProgramma risultato = EseguiProgramma("sh", {"-c", "echo \"$0\"; exit 4"});
    ASSERT_TRUE(risultato.avviato) << risultato.errore;
    EXPECT_EQ(risultato.uscita, "sh\n");
    EXPECT_EQ(risultato.codiceUscita, 4);
}

TEST(ProcessoTest, StandardInputIsEmpty) {
    // cat returns when its input ends, so a child that inherited the test's own input could block
    // here or put foreign text before "fine".
    const RisultatoProgramma risultato = EseguiProgramma("sh", {"-c", "cat; echo fine"});
    ASSERT_TRUE(risultato.avviato) << risultato.errore;
    EXPECT_EQ(risultato.esito, EsitoAttesa::Finito);
    EXPECT_EQ(risultato.uscita, "fine\n");
}

TEST(ProcessoTest, TheWaitEndsWithTheChildEvenWhenAGrandchildHoldsThePipe) {
    OpzioniAttesa attesa;
    attesa.limiteMs = 10000;
    // The background sleep inherits the shell's output, so the pipe stays open for 30 seconds
    // after the shell has exited. A wait that went by the end of the stream would reach the 10
    // second limit and return Scaduto.
    const RisultatoProgramma risultato = EseguiProgramma("sh", {"-c", "sleep 30 & echo $!"}, {}, attesa);
    ASSERT_TRUE(risultato.avviato) << risultato.errore;
    EXPECT_EQ(risultato.esito, EsitoAttesa::Finito);
    EXPECT_EQ(risultato.codiceUscita, 0);
    ASSERT_FALSE(risultato.uscita.empty());
    // The grandchild outlives a run that ended normally, so the test ends it by the id that echo
    // $! printed.
    kill(std::stoi(risultato.uscita), SIGKILL);
}

// Runs in a folder holding an executable planted under a program's name.
class CercaEseguibileTest : public ::testing::Test {
protected:
    // Plants one copy in the folder that becomes current and one in its subfolder. PATH and the
    // former folder are saved first, since the tests change both for the whole process.
    void SetUp() override {
        const char* path = std::getenv("PATH");
        pathOriginale_ = path != nullptr ? path : "";
        cartellaOriginale_ = fs::current_path();
        cartella_ = fs::path(CartellaTemporanea()) / "piantato";
        fs::create_directories(cartella_ / "sub");
        for (const fs::path& file : {cartella_ / nome_, cartella_ / "sub" / nome_}) {
            std::ofstream(file) << "#!/bin/sh\nexit 0\n";
            fs::permissions(file, fs::perms::owner_all);
        }
        fs::current_path(cartella_);
    }
    void TearDown() override {
        fs::current_path(cartellaOriginale_);
        setenv("PATH", pathOriginale_.c_str(), 1);
    }

    const std::string nome_ = "tobrisa_piantato";
    fs::path cartella_;
    fs::path cartellaOriginale_;
    std::string pathOriginale_;
};

TEST_F(CercaEseguibileTest, TheCurrentFolderIsNeverSearched) {
    // By POSIX convention an empty entry in PATH means the current folder, and a leading, trailing
    // or double colon makes one. These must find nothing, and neither must relative entries such
    // as "." or "sub", although both lead to a planted file.
    for (const char* path : {".", "", ":", "/nessuna::/usr/bin", "./", "sub", "/usr/bin:.", "/usr/bin:"}) {
        setenv("PATH", path, 1);
        EXPECT_EQ(CercaEseguibile(nome_), "") << path;
        Processo processo;
        EXPECT_FALSE(processo.Avvia(nome_, {})) << path;
    }
    unsetenv("PATH");
    EXPECT_EQ(CercaEseguibile(nome_), "");
}

TEST_F(CercaEseguibileTest, FindsTheFirstExecutableFileInPathOrder) {
    const std::string sub = (cartella_ / "sub").string();
    // The first folder does not exist and is passed over. The second ends with a slash, which must
    // not appear twice in the result.
    setenv("PATH", ("/nessuna:" + sub + "/:" + cartella_.string()).c_str(), 1);
    EXPECT_EQ(CercaEseguibile(nome_), sub + "/" + nome_);
    // Without execute permission the first match no longer counts, and the search goes on to the
    // next folder.
    fs::permissions(cartella_ / "sub" / nome_, fs::perms::owner_read | fs::perms::owner_write);
    // A folder normally has execute permission too, so a search that checked permission alone
    // would take it for a program.
    fs::create_directory(cartella_ / "sub" / "cartella");
    EXPECT_EQ(CercaEseguibile(nome_), (cartella_ / nome_).string());
    EXPECT_EQ(CercaEseguibile("cartella"), "");
    EXPECT_EQ(CercaEseguibile("sub/" + nome_), "");
    EXPECT_EQ(CercaEseguibile(""), "");
}

}  // namespace
}  // namespace platform

// The child at the lowest priority runs on; the call is nothing once it has ended.
TEST(ProcessoTest, LowestPriorityIsTheChildsAlone) {
    const int nostra = getpriority(PRIO_PROCESS, 0);
    platform::Processo p;
    ASSERT_TRUE(p.Avvia("/bin/sleep", {"5"}));
    p.PrioritaMinima();
    std::ifstream stat("/proc/" + std::to_string(p.Pid()) + "/stat");
    std::string campo;
    // The 19th field after the name, which holds no space here ("(sleep)").
    for (int i = 0; i < 19; ++i) stat >> campo;
    // The loop counts from the first field, the process id, so it stops at the 19th, the nice
    // value. The expected 19 is the highest nice value on Linux, that is, the lowest priority.
    EXPECT_EQ(campo, "19");
    EXPECT_TRUE(p.InEsecuzione());
    p.Ferma();
    // To setpriority a process id of 0 means the caller, so a call made with a cleared id would
    // lower the test itself. The last check compares with the value read at the start to rule that
    // out.
    p.PrioritaMinima();
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), nostra);
}
