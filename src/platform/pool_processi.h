#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/processo.h"

namespace platform {

struct OpzioniPool {
    size_t slot = 1;           // processes at once; 0 counts as 1
    uint64_t limiteMs = 0;     // per run of a job, from its start; 0: no time limit
    int pausaMs = 5;           // sleep of every turn, between the starts and the look at the slots
    bool cedeUI = true;        // CedeUI on every turn; off where the caller's own callbacks yield
    uint64_t attesaFermaMs = Processo::kAttesaFermaMs;
    // Checked on every turn and before every start; true stops the pool. It may throw
    // instead: the exception leaves Esegui and the destructor stops what still runs.
    std::function<bool()> annullato;
    std::function<void()> perGiro;  // on every turn, after the starts, before the pause
    // Whether a job is still busy, for jobs whose process starts only after some work of
    // their own (a tuning check); empty: while its process runs.
    std::function<bool(size_t lavoro, Processo& processo)> inCorso;
};

// Runs jobs 0..n-1 as outside programs, at most `slot` at once, each started in the order of
// the jobs as soon as a slot is free. The pool polls and stops processes; the caller owns them
// and decides how each is started and what its end means, so that every use keeps its own
// start lock, error texts and retries. The processes handed to the pool must outlive it.
// One thread: the one that calls Esegui, whose CedeUI setting decides whether the UI is pumped.
class TPoolProcessi {
public:
    // Starts job `lavoro` and hands back its process; the pool polls it until it has ended. A
    // process that never started counts as ended at the next look, so its failure reaches the
    // completion call like any other end. Null: the job finished without a process (no
    // completion call) and its slot takes the next job at once.
    using TAvvio = std::function<Processo*(size_t lavoro)>;
    // Called once the job's process has ended (Finito) or has been stopped at the time limit
    // (Scaduto), with the whole output it wrote. Hands back the process of a follow-up run
    // in the same slot, with a fresh time limit, or null when the job is done.
    using TFine = std::function<Processo*(size_t lavoro, Processo& processo, EsitoAttesa esito)>;

    TPoolProcessi(size_t lavori, OpzioniPool opzioni, TAvvio avvia, TFine fine);
    TPoolProcessi(const TPoolProcessi&) = delete;
    TPoolProcessi& operator=(const TPoolProcessi&) = delete;
    ~TPoolProcessi() { Ferma(); }

    // Runs until every job is done: true; false after a cancel, with every running process
    // stopped (their jobs get no completion call).
    bool Esegui();

    // Stops every process still running (SIGTERM to its group, the wait, SIGKILL); their jobs
    // get no completion call.
    void Ferma();

    size_t InCorso() const;
    // The jobs of the busy slots, in slot order.
    std::vector<size_t> LavoriInCorso() const;

private:
    struct TSlot {
        Processo* processo = nullptr;
        size_t lavoro = 0;
        uint64_t inizio = 0;
    };

    bool Annullato() const { return opzioni_.annullato && opzioni_.annullato(); }
    bool Riempi();
    void Guarda(TSlot& slot);
    void Occupa(TSlot& slot, Processo* processo);

    size_t lavori_;
    OpzioniPool opzioni_;
    TAvvio avvia_;
    TFine fine_;
    std::vector<TSlot> slot_;
    size_t prossimo_ = 0;
    size_t finiti_ = 0;
};

}  // namespace platform
