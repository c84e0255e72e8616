#include "platform/processo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

std::vector<char*> Puntatori(std::vector<std::string>& testi) {
    std::vector<char*> puntatori;
    puntatori.reserve(testi.size() + 1);
    for (std::string& testo : testi) puntatori.push_back(testo.data());
    puntatori.push_back(nullptr);
    return puntatori;
}

// Owns the spawn attributes and file actions so that every way out frees them.
struct DescrizioneAvvio {
    posix_spawn_file_actions_t azioni;
    posix_spawnattr_t attributi;
    DescrizioneAvvio() {
        posix_spawn_file_actions_init(&azioni);
        posix_spawnattr_init(&attributi);
    }
    DescrizioneAvvio(const DescrizioneAvvio&) = delete;
    DescrizioneAvvio& operator=(const DescrizioneAvvio&) = delete;
    ~DescrizioneAvvio() {
        posix_spawn_file_actions_destroy(&azioni);
        posix_spawnattr_destroy(&attributi);
    }
};

// The child gets its own process group, default signal handling and an empty signal mask
// whatever the parent has set (ignored signals would otherwise survive exec).
void ImpostaAttributi(posix_spawnattr_t& attributi) {
    sigset_t vuoto;
    sigset_t tutti;
    sigemptyset(&vuoto);
    sigfillset(&tutti);
    sigdelset(&tutti, SIGKILL);
    sigdelset(&tutti, SIGSTOP);
    posix_spawnattr_setflags(&attributi, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                             POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributi, 0);
    posix_spawnattr_setsigmask(&attributi, &vuoto);
    posix_spawnattr_setsigdefault(&attributi, &tutti);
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

    DescrizioneAvvio avvio;
    posix_spawn_file_actions_addopen(&avvio.azioni, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (opzioni.catturaUscita) {
        posix_spawn_file_actions_adddup2(&avvio.azioni, tuboUscita[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&avvio.azioni, tuboErroriServe ? tuboErrori[1] : tuboUscita[1],
                                         STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&avvio.azioni, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&avvio.azioni, STDOUT_FILENO, STDERR_FILENO);
    }
    if (!opzioni.cartella.empty()) {
        posix_spawn_file_actions_addchdir_np(&avvio.azioni, opzioni.cartella.c_str());
    }
    // Descriptors opened elsewhere without close-on-exec must not reach the child either.
    posix_spawn_file_actions_addclosefrom_np(&avvio.azioni, STDERR_FILENO + 1);
    ImpostaAttributi(avvio.attributi);

    pid_t pid = -1;
    const int esito = posix_spawn(&pid, percorso.c_str(), &avvio.azioni, &avvio.attributi,
                                  puntatoriArgv.data(), puntatoriAmbiente.data());
    Chiudi(tuboUscita[1]);
    Chiudi(tuboErrori[1]);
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
