#pragma once
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Which of the child's output streams a chunk of text came from.
enum class Flusso { Uscita, Errori };

// How a child is started. The defaults suit a program whose output is parsed: the parent's
// environment, standard error merged into standard output, both captured.
struct OpzioniProcesso {
    std::string cartella;  // working folder of the child; empty: the parent's
    // Environment: the parent's, minus `rimuovi`, plus `imposta` (which wins). With
    // `ambienteSostituito` the child gets `imposta` alone.
    bool ambienteSostituito = false;
    std::map<std::string, std::string> imposta;
    std::vector<std::string> rimuovi;
    bool erroriUniti = true;     // standard error goes into the standard output pipe
    bool catturaUscita = true;   // false: both streams go to /dev/null, no pipes
    // Called for every chunk read (at most 4096 bytes), on the thread that reads.
    std::function<void(Flusso, std::string_view)> suBlocco;
};

// One child program, started directly (never through a shell) in a process group of its
// own, so that stopping it also stops the children it started. It is killed when the program
// dies, however it dies, even when the thread that started it has ended long before.
// Standard input is /dev/null.
// Output is read only when the owner calls LeggiUscita, InEsecuzione or one of the waits, so
// a child never blocks on a full pipe as long as its owner keeps polling. One thread at a time.
class Processo {
public:
    static constexpr uint64_t kAttesaFermaMs = 2000;

    Processo() = default;
    Processo(const Processo&) = delete;
    Processo& operator=(const Processo&) = delete;
    ~Processo();  // stops a child still running (Ferma) and reaps it

    // Starts `programma` with `argomenti` as argv[1..]. An absolute path runs as it is; a bare
    // name is looked for on PATH (CercaEseguibile); a relative path with '/' is refused.
    // False, with Errore() set, when the child could not be started or one is still running.
    bool Avvia(const std::string& programma, const std::vector<std::string>& argomenti,
               const OpzioniProcesso& opzioni = {});

    // Waits up to `attesaMs` for output, then reads what is there in chunks of at most 4096
    // bytes (a bounded number per call). Returns the number of bytes read.
    size_t LeggiUscita(int attesaMs = 0);

    // Drains the pipes without waiting, then tells whether the child is still running. When
    // it has ended, it is reaped and its remaining output read.
    bool InEsecuzione();

    // Reads output until the child ends or `limiteMs` have passed; true when it has ended.
    bool AttendiFine(uint64_t limiteMs);

    // SIGTERM to the child's group, up to `attesaMs` for the child to end, then SIGKILL to
    // the group (what the child left behind goes too), then reap. Nothing when not running.
    void Ferma(uint64_t attesaMs = kAttesaFermaMs);

    // Pauses (SIGSTOP) or resumes (SIGCONT) the child's whole group. Nothing when not running.
    void Sospendi(bool pausa);

    // Gives the child the lowest scheduling priority, so that it runs only on processors that
    // nothing else wants; the threads it starts from then on inherit it. Nothing when not running.
    void PrioritaMinima();

    pid_t Pid() const { return pid_; }
    bool Avviato() const { return pid_ > 0; }
    bool Finito() const { return finito_; }
    // Exit status once ended; 128 + the signal number when a signal ended it; -1 before.
    int CodiceUscita() const { return codice_; }
    int Segnale() const { return segnale_; }  // 0 unless a signal ended the child
    const std::string& Uscita() const { return uscita_; }
    const std::string& Errori() const { return errori_; }  // empty when merged
    const std::string& Errore() const { return errore_; }  // why Avvia failed

private:
    bool ImpostaErrore(std::string messaggio);
    size_t Svuota(int& fd, Flusso flusso, size_t maxBlocchi);
    bool FinitoSenzaRaccogliere();
    void Raccogli(bool attendi);
    void Segnala(int segnale);
    void ChiudiTubi();

    pid_t pid_ = -1;
    bool finito_ = false;
    int codice_ = -1;
    int segnale_ = 0;
    int fdUscita_ = -1;
    int fdErrori_ = -1;
    std::string uscita_;
    std::string errori_;
    std::string errore_;
    std::function<void(Flusso, std::string_view)> suBlocco_;
};

enum class EsitoAttesa { Finito, Annullato, Scaduto };

struct OpzioniAttesa {
    const std::atomic<bool>* annulla = nullptr;  // checked on every turn
    uint64_t limiteMs = 0;                       // 0: no time limit
    int pausaMs = 20;                            // longest wait for output per turn
    std::function<void()> perGiro;               // called on every turn, after CedeUI
    uint64_t attesaFermaMs = Processo::kAttesaFermaMs;
    // Checked on every turn: true when the child has done all it was wanted for (its output
    // has grown as long as it may); it is then stopped and the wait ends as Finito.
    std::function<bool()> abbastanza;
};

// Polls the child until it ends, reading its output and calling CedeUI on every turn. On a
// cancel or at the time limit it stops the child (Ferma) and says which happened. A child
// that was never started counts as finished.
EsitoAttesa AttendiProcesso(Processo& processo, const OpzioniAttesa& opzioni = {});

struct RisultatoProgramma {
    bool avviato = false;
    std::string errore;  // why the start failed
    EsitoAttesa esito = EsitoAttesa::Finito;
    int codiceUscita = -1;
    int segnale = 0;
    std::string uscita;
    std::string errori;
};

// Starts the program and waits for its end with AttendiProcesso.
RisultatoProgramma EseguiProgramma(const std::string& programma,
                                   const std::vector<std::string>& argomenti,
                                   const OpzioniProcesso& opzioni = {},
                                   const OpzioniAttesa& attesa = {});

// The first executable regular file `nome` in a PATH folder, as entry + "/" + nome; "" when
// there is none. Only absolute PATH entries count: an empty entry, "." or any other relative
// entry would search the current folder, where a planted file must never run.
std::string CercaEseguibile(const std::string& nome);

// The PATH entries that name a folder by itself, in PATH's order. An empty or relative entry
// would be read against the current folder, which is never searched.
std::vector<std::string> VociPathAssolute();

}  // namespace platform
