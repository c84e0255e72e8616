#include "platform/processo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/puntatori_exec.h"
#include "platform/tempo.h"

namespace platform {
namespace {

constexpr size_t kBlocco = 4096;
// Per call of LeggiUscita, so that a flooding child cannot keep the caller's loop from
// turning (cancel checks, UI yields).
constexpr size_t kBlocchiPerLettura = 64;
// After the child has ended only what is left in the pipe remains (a pipe holds at most
// 1 MB by default); the bound guards against a leftover grandchild that keeps writing.
constexpr size_t kBlocchiDopoFine = 1024;
constexpr int kPassoAttesaMs = 5;

void Chiudi(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// A pipe whose ends are closed on exec; the parent's read end does not block.
bool ApriTubo(int fdTubo[2]) {
    if (pipe2(fdTubo, O_CLOEXEC) != 0) return false;
    fcntl(fdTubo[0], F_SETFL, fcntl(fdTubo[0], F_GETFL) | O_NONBLOCK);
    return true;
}

std::vector<std::string> CostruisciAmbiente(const OpzioniProcesso& opzioni) {
    std::map<std::string, std::string> variabili;
    if (!opzioni.ambienteSostituito) {
        for (char** voce = environ; voce != nullptr && *voce != nullptr; ++voce) {
            const std::string testo = *voce;
            const size_t uguale = testo.find('=');
            if (uguale == std::string::npos) continue;
            variabili.emplace(testo.substr(0, uguale), testo.substr(uguale + 1));
        }
        for (const std::string& nome : opzioni.rimuovi) variabili.erase(nome);
    }
    for (const auto& [nome, valore] : opzioni.imposta) variabili[nome] = valore;
    std::vector<std::string> ambiente;
    ambiente.reserve(variabili.size());
    for (const auto& [nome, valore] : variabili) ambiente.push_back(nome + "=" + valore);
    return ambiente;
}

// What the child does between fork and exec, prepared beforehand: after fork only calls
// that are safe in a child of a multi-threaded process may run there.
struct PianoFiglio {
    const char* percorso = nullptr;
    char* const* argv = nullptr;
    char* const* ambiente = nullptr;
    const char* cartella = nullptr;  // nullptr: the parent's
    int uscita = -1;                 // -1: /dev/null
    int errori = -1;                 // -1: /dev/null
    int segnalazione = -1;           // write end of the pipe that reports a failed start
    pid_t genitore = 0;
};

[[noreturn]] void Fallisci(int segnalazione) {
    const int codice = errno;
    if (::write(segnalazione, &codice, sizeof codice) < 0) {}
    ::_exit(127);
}

// The child dies with the program (SIGKILL when the thread that forked it ends: see
// Avviatore), even if the program died before the request took effect. It gets its own
// process group, default signal handling and an empty signal mask whatever the parent has
// set (ignored signals would otherwise survive exec), standard input from /dev/null and no
// descriptor but the three standard ones.
// A copy of the descriptor numbered 3 or above, so that putting the standard three in place
// cannot overwrite it (a parent started with a standard stream closed gets pipes numbered
// below 3); -1 stays -1.
int SopraGliStandard(int fd, int segnalazione) {
    if (fd < 0) return fd;
    const int copia = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (copia < 0) Fallisci(segnalazione);
    return copia;
}

// The child dies with the program (SIGKILL when the thread that forked it ends: see
// Avviatore), even if the program died before the request took effect. It gets its own
// process group, default signal handling and an empty signal mask whatever the parent has
// set (ignored signals would otherwise survive exec), standard input from /dev/null and no
// descriptor but the three standard ones.
[[noreturn]] void EseguiFiglio(const PianoFiglio& piano) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != piano.genitore) ::_exit(127);
    ::setpgid(0, 0);
    struct sigaction predefinita {};
    predefinita.sa_handler = SIG_DFL;
    for (int segnale = 1; segnale < NSIG; ++segnale) {
        if (segnale != SIGKILL && segnale != SIGSTOP) ::sigaction(segnale, &predefinita, nullptr);
    }
    sigset_t vuoto;
    sigemptyset(&vuoto);
    ::sigprocmask(SIG_SETMASK, &vuoto, nullptr);

    const int segnalazione = SopraGliStandard(piano.segnalazione, piano.segnalazione);
    const int nulla = SopraGliStandard(::open("/dev/null", O_RDWR), segnalazione);
    if (nulla < 0) Fallisci(segnalazione);
    const int uscita = piano.uscita >= 0 ? SopraGliStandard(piano.uscita, segnalazione) : nulla;
    const int errori = piano.errori >= 0 ? SopraGliStandard(piano.errori, segnalazione) : nulla;
    if (::dup2(nulla, STDIN_FILENO) < 0 || ::dup2(uscita, STDOUT_FILENO) < 0 || ::dup2(errori, STDERR_FILENO) < 0) {
        Fallisci(segnalazione);
    }
    if (piano.cartella != nullptr && ::chdir(piano.cartella) != 0) Fallisci(segnalazione);
    // Descriptors opened elsewhere without close-on-exec must not reach the program; the
    // report pipe closes itself at exec.
    const auto tieni = static_cast<unsigned>(segnalazione);
    if (tieni > STDERR_FILENO + 1) ::close_range(STDERR_FILENO + 1, tieni - 1, 0);
    ::close_range(tieni + 1, ~0U, 0);
    ::execve(piano.percorso, piano.argv, piano.ambiente);
    Fallisci(segnalazione);
}

// The kernel sends the parent-death signal when the THREAD that forked the child ends, not
// the process; jobs start their programs from worker threads that may end before them. So
// every child is forked by this one thread, which lives as long as the program.
class Avviatore {
public:
    // Forks a child that runs the plan; the pid, or -1 with errno.
    static pid_t Forca(const PianoFiglio& piano) { return Di().Esegui(piano); }

private:
    struct Richiesta {
        const PianoFiglio* piano;
        pid_t pid = -1;
        int errore = 0;
        bool fatta = false;
    };

    Avviatore() : proprietario_(::getpid()) { std::thread([this] { Servi(); }).detach(); }

    // One per process. A forked copy of the program (tests fork) has no such thread, and its
    // copy of the parent's one holds the parent's waiters: it gets a fresh one. None is ever
    // destroyed, since the thread may still be waiting while the program exits.
    static Avviatore& Di() {
        static std::mutex guardia;
        static Avviatore* corrente = nullptr;
        std::lock_guard blocco(guardia);
        if (corrente == nullptr || corrente->proprietario_ != ::getpid()) corrente = new Avviatore;
        return *corrente;
    }

    pid_t Esegui(const PianoFiglio& piano) {
        Richiesta richiesta{&piano};
        std::unique_lock blocco(mutex_);
        coda_.push_back(&richiesta);
        richieste_.notify_one();
        fatte_.wait(blocco, [&] { return richiesta.fatta; });
        errno = richiesta.errore;
        return richiesta.pid;
    }

    [[noreturn]] void Servi() {
        for (;;) {
            std::unique_lock blocco(mutex_);
            richieste_.wait(blocco, [&] { return !coda_.empty(); });
            Richiesta* richiesta = coda_.front();
            coda_.pop_front();
            blocco.unlock();
            const pid_t pid = ::fork();
            if (pid == 0) EseguiFiglio(*richiesta->piano);
            const int errore = pid < 0 ? errno : 0;
            blocco.lock();
            richiesta->pid = pid;
            richiesta->errore = errore;
            richiesta->fatta = true;
            fatte_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable richieste_;
    std::condition_variable fatte_;
    std::deque<Richiesta*> coda_;
    const pid_t proprietario_;
};

// The start failure the child reported (its errno), 0 when exec succeeded.
int ErroreAvvio(int& lettura) {
    int codice = 0;
    ssize_t letti;
    do {
        letti = ::read(lettura, &codice, sizeof codice);
    } while (letti < 0 && errno == EINTR);
    Chiudi(lettura);
    return letti == static_cast<ssize_t>(sizeof codice) ? codice : 0;
}

}  // namespace

Processo::~Processo() {
    Ferma();
    ChiudiTubi();
}

bool Processo::ImpostaErrore(std::string messaggio) {
    errore_ = std::move(messaggio);
    return false;
}

bool Processo::Avvia(const std::string& programma, const std::vector<std::string>& argomenti,
                     const OpzioniProcesso& opzioni) {
    if (Avviato() && !finito_) return ImpostaErrore("Processo già in esecuzione: " + programma);
    ChiudiTubi();
    pid_ = -1;
    finito_ = false;
    codice_ = -1;
    segnale_ = 0;
    uscita_.clear();
    errori_.clear();
    errore_.clear();
    suBlocco_ = opzioni.suBlocco;

    std::string percorso = programma;
    if (programma.find('/') == std::string::npos) {
        percorso = CercaEseguibile(programma);
        if (percorso.empty()) return ImpostaErrore("Programma non trovato: " + programma);
    } else if (programma.front() != '/') {
        return ImpostaErrore("Percorso del programma non assoluto: " + programma);
    }

    std::vector<std::string> argv{programma};
    argv.insert(argv.end(), argomenti.begin(), argomenti.end());
    std::vector<std::string> ambiente = CostruisciAmbiente(opzioni);
    std::vector<char*> puntatoriArgv = Puntatori(argv);
    std::vector<char*> puntatoriAmbiente = Puntatori(ambiente);

    int tuboUscita[2] = {-1, -1};
    int tuboErrori[2] = {-1, -1};
    const bool tuboErroriServe = opzioni.catturaUscita && !opzioni.erroriUniti;
    if (opzioni.catturaUscita && !ApriTubo(tuboUscita)) {
        return ImpostaErrore("Impossibile creare il tubo per " + programma + ": " + std::strerror(errno));
    }
    if (tuboErroriServe && !ApriTubo(tuboErrori)) {
        const int codice = errno;
        Chiudi(tuboUscita[0]);
        Chiudi(tuboUscita[1]);
        return ImpostaErrore("Impossibile creare il tubo per " + programma + ": " + std::strerror(codice));
    }

    int segnalazione[2] = {-1, -1};
    if (pipe2(segnalazione, O_CLOEXEC) != 0) {
        const int codice = errno;
        for (int* fd : {&tuboUscita[0], &tuboUscita[1], &tuboErrori[0], &tuboErrori[1]}) Chiudi(*fd);
        return ImpostaErrore("Impossibile creare il tubo per " + programma + ": " + std::strerror(codice));
    }
    PianoFiglio piano;
    piano.percorso = percorso.c_str();
    piano.argv = puntatoriArgv.data();
    piano.ambiente = puntatoriAmbiente.data();
    piano.cartella = opzioni.cartella.empty() ? nullptr : opzioni.cartella.c_str();
    if (opzioni.catturaUscita) {
        piano.uscita = tuboUscita[1];
        piano.errori = tuboErroriServe ? tuboErrori[1] : tuboUscita[1];
    }
    piano.segnalazione = segnalazione[1];
    piano.genitore = ::getpid();

    const pid_t pid = Avviatore::Forca(piano);
    int esito = pid < 0 ? errno : 0;
    Chiudi(segnalazione[1]);
    Chiudi(tuboUscita[1]);
    Chiudi(tuboErrori[1]);
    if (pid > 0) {
        esito = ErroreAvvio(segnalazione[0]);
        if (esito != 0) {
            int stato = 0;
            while (waitpid(pid, &stato, 0) < 0 && errno == EINTR) {}
        }
    }
    Chiudi(segnalazione[0]);
    if (esito != 0) {
        Chiudi(tuboUscita[0]);
        Chiudi(tuboErrori[0]);
        std::string messaggio = "Impossibile avviare " + percorso + ": " + std::strerror(esito);
        if (!opzioni.cartella.empty()) messaggio += " (cartella di lavoro " + opzioni.cartella + ")";
        return ImpostaErrore(std::move(messaggio));
    }
    pid_ = pid;
    fdUscita_ = tuboUscita[0];
    fdErrori_ = tuboErrori[0];
    return true;
}

size_t Processo::Svuota(int& fd, Flusso flusso, size_t maxBlocchi) {
    char buffer[kBlocco];
    size_t totale = 0;
    for (size_t blocchi = 0; fd >= 0 && blocchi < maxBlocchi; ++blocchi) {
        const ssize_t letti = read(fd, buffer, sizeof buffer);
        if (letti < 0 && errno == EINTR) continue;
        if (letti < 0 && errno == EAGAIN) break;
        if (letti <= 0) {  // end of the stream, or a broken pipe
            Chiudi(fd);
            break;
        }
        const std::string_view blocco(buffer, static_cast<size_t>(letti));
        (flusso == Flusso::Uscita ? uscita_ : errori_).append(blocco);
        totale += blocco.size();
        if (suBlocco_) suBlocco_(flusso, blocco);
    }
    return totale;
}

size_t Processo::LeggiUscita(int attesaMs) {
    int* const aperti[2] = {&fdUscita_, &fdErrori_};
    const Flusso flussi[2] = {Flusso::Uscita, Flusso::Errori};
    pollfd attese[2];
    size_t indici[2];
    nfds_t quanti = 0;
    for (size_t i = 0; i < 2; ++i) {
        if (*aperti[i] < 0) continue;
        attese[quanti] = {*aperti[i], POLLIN, 0};
        indici[quanti++] = i;
    }
    // With no pipe left this is a plain sleep, which the callers' loops rely on.
    if (poll(attese, quanti, std::max(attesaMs, 0)) <= 0) return 0;
    size_t totale = 0;
    for (nfds_t k = 0; k < quanti; ++k) {
        if (attese[k].revents == 0) continue;
        totale += Svuota(*aperti[indici[k]], flussi[indici[k]], kBlocchiPerLettura);
    }
    return totale;
}

// Tells whether the child has ended while leaving it a zombie: as long as it is not reaped
// its process id, and so its group id, cannot be handed to another process.
bool Processo::FinitoSenzaRaccogliere() {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
        return info.si_pid == pid_;
    }
    if (errno == ECHILD) Raccogli(false);  // reaped elsewhere: its id may already be reused
    return true;
}

void Processo::Raccogli(bool attendi) {
    int stato = 0;
    pid_t esito;
    do {
        esito = waitpid(pid_, &stato, attendi ? 0 : WNOHANG);
    } while (esito < 0 && errno == EINTR);
    if (esito == 0) return;
    finito_ = true;
    if (esito == pid_ && WIFEXITED(stato)) {
        codice_ = WEXITSTATUS(stato);
    } else if (esito == pid_ && WIFSIGNALED(stato)) {
        segnale_ = WTERMSIG(stato);
        codice_ = 128 + segnale_;
    }
    // Everything the child wrote is in the pipes now; what a leftover grandchild may still
    // write is not waited for.
    Svuota(fdUscita_, Flusso::Uscita, kBlocchiDopoFine);
    Svuota(fdErrori_, Flusso::Errori, kBlocchiDopoFine);
    ChiudiTubi();
}

bool Processo::InEsecuzione() {
    if (!Avviato() || finito_) return false;
    LeggiUscita(0);
    Raccogli(false);
    return !finito_;
}

bool Processo::AttendiFine(uint64_t limiteMs) {
    const uint64_t inizio = TickCountMs();
    while (InEsecuzione()) {
        const uint64_t trascorsi = TickCountMs() - inizio;
        if (trascorsi >= limiteMs) return false;
        LeggiUscita(static_cast<int>(std::min<uint64_t>(kPassoAttesaMs, limiteMs - trascorsi)));
    }
    return true;
}

void Processo::Segnala(int segnale) {
    // The child itself as well, in case it has left its group.
    kill(-pid_, segnale);
    kill(pid_, segnale);
}

void Processo::Ferma(uint64_t attesaMs) {
    if (!Avviato() || finito_) return;
    FinitoSenzaRaccogliere();
    if (finito_) return;
    // A child that has already ended is still signalled: its group may hold its children.
    Segnala(SIGTERM);
    const uint64_t inizio = TickCountMs();
    while (!FinitoSenzaRaccogliere()) {
        const uint64_t trascorsi = TickCountMs() - inizio;
        if (trascorsi >= attesaMs) break;
        LeggiUscita(static_cast<int>(std::min<uint64_t>(kPassoAttesaMs, attesaMs - trascorsi)));
    }
    if (finito_) return;
    Segnala(SIGKILL);
    Raccogli(true);
}

void Processo::Sospendi(bool pausa) {
    if (!Avviato() || finito_) return;
    Segnala(pausa ? SIGSTOP : SIGCONT);
}

void Processo::PrioritaMinima() {
    if (!Avviato() || finito_) return;
    setpriority(PRIO_PROCESS, static_cast<id_t>(pid_), 19);
}

void Processo::ChiudiTubi() {
    Chiudi(fdUscita_);
    Chiudi(fdErrori_);
}

}  // namespace platform
