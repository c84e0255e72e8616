#include "platform/processo_staccato.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/processo.h"
#include "platform/puntatori_exec.h"

namespace platform {
namespace {

void ScriviErrore(int fd, int codice) {
    while (write(fd, &codice, sizeof codice) < 0 && errno == EINTR) {
    }
}

// In the program's own process, between fork and exec: only calls that are safe after a
// fork of a threaded process. No death signal is asked for: the program must outlive us.
[[noreturn]] void Esegui(const char* percorso, char* const argv[], char* const ambiente[], int fdErrore) {
    setsid();
    sigset_t vuoto;
    sigemptyset(&vuoto);
    sigprocmask(SIG_SETMASK, &vuoto, nullptr);
    struct sigaction predefinita {};
    predefinita.sa_handler = SIG_DFL;
    for (int segnale = 1; segnale < NSIG; ++segnale) sigaction(segnale, &predefinita, nullptr);
    const int nulla = open("/dev/null", O_RDWR);
    if (nulla >= 0) {
        dup2(nulla, STDIN_FILENO);
        dup2(nulla, STDOUT_FILENO);
        dup2(nulla, STDERR_FILENO);
        if (nulla > STDERR_FILENO) close(nulla);
    }
    // Descriptors opened elsewhere without close-on-exec must not reach the program either.
    close_range(STDERR_FILENO + 1, UINT_MAX, CLOSE_RANGE_CLOEXEC);
    execve(percorso, argv, ambiente);
    ScriviErrore(fdErrore, errno);
    _exit(127);
}

}  // namespace

bool AvviaStaccato(const std::string& programma, const std::vector<std::string>& argomenti, std::string& errore) {
    errore.clear();
    std::string percorso = programma;
    if (programma.find('/') == std::string::npos) {
        percorso = CercaEseguibile(programma);
        if (percorso.empty()) {
            errore = "Programma non trovato: " + programma;
            return false;
        }
    } else if (programma.front() != '/') {
        errore = "Percorso del programma non assoluto: " + programma;
        return false;
    }
    std::vector<std::string> argv{programma};
    argv.insert(argv.end(), argomenti.begin(), argomenti.end());
    std::vector<char*> puntatoriArgv = Puntatori(argv);

    // The program's exec error, if any, comes back through this pipe; a successful exec
    // closes it empty.
    int tubo[2];
    if (pipe2(tubo, O_CLOEXEC) != 0) {
        errore = "Impossibile creare il tubo per " + programma + ": " + std::strerror(errno);
        return false;
    }
    const pid_t intermedio = fork();
    if (intermedio == 0) {
        close(tubo[0]);
        const pid_t programmaPid = fork();
        if (programmaPid == 0) Esegui(percorso.c_str(), puntatoriArgv.data(), environ, tubo[1]);
        if (programmaPid < 0) ScriviErrore(tubo[1], errno);
        _exit(0);
    }
    const int erroreFork = errno;
    close(tubo[1]);
    if (intermedio < 0) {
        close(tubo[0]);
        errore = "Impossibile avviare " + percorso + ": " + std::strerror(erroreFork);
        return false;
    }
    while (waitpid(intermedio, nullptr, 0) < 0 && errno == EINTR) {
    }
    int codice = 0;
    ssize_t letti;
    while ((letti = read(tubo[0], &codice, sizeof codice)) < 0 && errno == EINTR) {
    }
    close(tubo[0]);
    if (letti == static_cast<ssize_t>(sizeof codice)) {
        errore = "Impossibile avviare " + percorso + ": " + std::strerror(codice);
        return false;
    }
    return true;
}

}  // namespace platform
