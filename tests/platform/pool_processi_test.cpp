/*
 * Runs the process pool against small helper programs and checks start order, the bound on running
 * jobs, completion calls, follow-ups, time limits, cancellation and yielding to the UI. A test
 * hands the pool two callbacks: one starts the process of job k and returns a pointer to it, the
 * other receives the ended process and returns nullptr or a further process for the same slot.
 * TBanco owns the processes in many of the tests and records starts and completions. It must
 * outlive the pool, whose callbacks write to it, and its records are compared after Esegui has
 * returned.
 */
#include "platform/pool_processi.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/cede_ui.h"
#include "support/processi_prova.h"

namespace platform {
namespace {

std::string Helper(const std::string& nome) { return std::string(TOBRISA_TEST_HELPERS_DIR) + "/" + nome; }

// Reads each line printed so far as a process id. std::stol throws on a line that does not begin
// with a number, so this suits programs that print nothing but ids.
std::vector<pid_t> PidStampati(const Processo& processo) {
    std::vector<pid_t> pid;
    std::istringstream flusso(processo.Uscita());
    for (std::string riga; std::getline(flusso, riga);) pid.push_back(static_cast<pid_t>(std::stol(riga)));
    return pid;
}

// The processes of one run, one per job, and what the pool told about each.
struct TBanco {
    // The vector of processes gets its full size here and does not grow later, so the pointers
    // handed to the pool stay valid.
    explicit TBanco(size_t lavori) : processi(lavori), fini(lavori, 0) {}

    std::vector<Processo> processi;
    std::vector<size_t> avviati;   // jobs in the order the pool started them
    std::vector<int> fini;         // completion calls per job
    std::vector<EsitoAttesa> esiti;
    // Raised in Avvia and lowered in Fine; massimo keeps the highest value it reached, which is
    // the number of jobs that ran side by side.
    size_t inCorso = 0;
    size_t massimo = 0;

    // The result of the start is not looked at: a process that could not start is returned like
    // the others and counts as running until the pool reports its end.
    Processo* Avvia(size_t lavoro, const std::string& programma, const std::vector<std::string>& argomenti) {
        avviati.push_back(lavoro);
        processi[lavoro].Avvia(programma, argomenti);
        massimo = std::max(massimo, ++inCorso);
        return &processi[lavoro];
    }

    // Returning nullptr tells the pool that no follow-up is wanted, so the slot goes to the next
    // job.
    Processo* Fine(size_t lavoro, EsitoAttesa esito) {
        --inCorso;
        ++fini[lavoro];
        esiti.push_back(esito);
        return nullptr;
    }
};

TEST(PoolProcessi, StartsInJobOrderWithAtMostNRunning) {
    struct Caso {
        size_t slot;
        size_t lavori;
    };
    for (const Caso c : {Caso{1, 3}, Caso{2, 5}, Caso{3, 3}, Caso{4, 2}, Caso{0, 2}}) {
        SCOPED_TRACE("slot " + std::to_string(c.slot) + ", jobs " + std::to_string(c.lavori));
        TBanco banco(c.lavori);
        OpzioniPool opzioni;
        opzioni.slot = c.slot;
        // With three jobs the sleeps last 120, 80 and 40 ms.
        TPoolProcessi pool(
            c.lavori, opzioni,
            [&](size_t k) {
                // Later jobs end sooner, so a pool that started by slot order would show it.
                return banco.Avvia(k, Helper("tobrisa_sleeper"), {std::to_string(40 * (c.lavori - k))});
            },
            [&](size_t k, Processo& p, EsitoAttesa esito) {
                EXPECT_TRUE(p.Finito());
                return banco.Fine(k, esito);
            });
        EXPECT_TRUE(pool.Esegui());
        std::vector<size_t> ordine(c.lavori);
        for (size_t k = 0; k < c.lavori; ++k) ordine[k] = k;
        EXPECT_EQ(banco.avviati, ordine);
        // Zero slots must work as one, and spare slots must not raise the peak above the number of
        // jobs: {0, 2} gives 1, {2, 5} gives 2 and {4, 2} gives 2.
        EXPECT_EQ(banco.massimo, std::min(std::max<size_t>(c.slot, 1), c.lavori));
        EXPECT_EQ(banco.fini, std::vector<int>(c.lavori, 1));
        EXPECT_EQ(pool.InCorso(), 0u);
    }
}

TEST(PoolProcessi, CompletionGetsEachJobsExitAndWholeOutput) {
    struct Caso {
        std::string programma;
        std::vector<std::string> argomenti;
        // A child ended by a signal is expected as 128 plus the signal number, so 137 for SIGKILL.
        int codice;
        size_t byteUscita;
    };
    const std::vector<Caso> casi = {
        {"tobrisa_exit", {"0"}, 0, 0},
        {"tobrisa_exit", {"3"}, 3, 0},
        {"tobrisa_exit", {"kill"}, 128 + SIGKILL, 0},
        {"tobrisa_echo_args", {"uno", "due"}, 0, 8},
        // Far more than a pipe holds: the pool must keep reading while it waits.
        {"tobrisa_flood", {"3000000", "1000000"}, 0, 4000000},
    };
    TBanco banco(casi.size());
    // No case expects -2, so a job whose completion was not called cannot pass by chance.
    std::vector<int> codici(casi.size(), -2);
    std::vector<size_t> uscite(casi.size(), 0);
    OpzioniPool opzioni;
    opzioni.slot = 2;
    TPoolProcessi pool(
        casi.size(), opzioni,
        [&](size_t k) { return banco.Avvia(k, Helper(casi[k].programma), casi[k].argomenti); },
        [&](size_t k, Processo& p, EsitoAttesa esito) {
            codici[k] = p.CodiceUscita();
            uscite[k] = p.Uscita().size();
            return banco.Fine(k, esito);
        });
    ASSERT_TRUE(pool.Esegui());
    for (size_t k = 0; k < casi.size(); ++k) {
        SCOPED_TRACE(casi[k].programma);
        EXPECT_EQ(banco.fini[k], 1);
        EXPECT_EQ(codici[k], casi[k].codice);
        EXPECT_EQ(uscite[k], casi[k].byteUscita);
    }
    // Each argument comes back followed by a NUL, 4 + 4 = 8 bytes. The explicit length keeps the
    // string from ending at the first NUL.
    EXPECT_EQ(banco.processi[3].Uscita(), std::string("uno\0due\0", 8));
    EXPECT_EQ(banco.esiti, std::vector<EsitoAttesa>(casi.size(), EsitoAttesa::Finito));
}

// A failed start does not fail the run: Esegui still returns true, and the completion of job 1
// carries the error text. With a single slot, job 2 can start only if job 1 has given the slot
// back.
TEST(PoolProcessi, AJobThatCannotStartEndsAtTheNextLookAndFreesItsSlot) {
    TBanco banco(3);
    std::string errore;
    bool avviato = true;
    OpzioniPool opzioni;
    opzioni.slot = 1;
    TPoolProcessi pool(
        3, opzioni,
        [&](size_t k) {
            return banco.Avvia(k, k == 1 ? Helper("tobrisa_non_esiste") : Helper("tobrisa_exit"), {"0"});
        },
        [&](size_t k, Processo& p, EsitoAttesa esito) {
            if (k == 1) {
                avviato = p.Avviato();
                errore = p.Errore();
            }
            return banco.Fine(k, esito);
        });
    EXPECT_TRUE(pool.Esegui());
    EXPECT_FALSE(avviato);
    EXPECT_NE(errore.find("tobrisa_non_esiste"), std::string::npos);
    EXPECT_EQ(banco.avviati, (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(banco.fini, (std::vector<int>{1, 1, 1}));
}

TEST(PoolProcessi, AJobWithoutProcessHandsItsSlotOnInTheSameTurn) {
    Processo processo;
    std::vector<size_t> chiesti;
    bool avviatoAlPrimoGiro = false;
    OpzioniPool opzioni;
    opzioni.slot = 1;
    opzioni.perGiro = [&] {
        if (chiesti.size() == 1) return;  // not the first turn
        avviatoAlPrimoGiro = processo.Avviato();
    };
    int fini = 0;
    TPoolProcessi pool(
        3, opzioni,
        [&](size_t k) -> Processo* {
            chiesti.push_back(k);
            if (k < 2) return nullptr;  // served without a program, as from a cache
            processo.Avvia(Helper("tobrisa_exit"), {"0"});
            return &processo;
        },
        [&](size_t, Processo&, EsitoAttesa) -> Processo* {
            ++fini;
            return nullptr;
        });
    EXPECT_TRUE(pool.Esegui());
    EXPECT_EQ(chiesti, (std::vector<size_t>{0, 1, 2}));
    EXPECT_TRUE(avviatoAlPrimoGiro);
    // Jobs 0 and 1 had no process and so get no completion call; the one counted here belongs to
    // job 2.
    EXPECT_EQ(fini, 1);
}

TEST(PoolProcessi, AFollowUpRunsInTheSameSlotBeforeTheNextJob) {
    TBanco banco(2);
    Processo seconda;
    std::vector<std::string> eventi;
    OpzioniPool opzioni;
    opzioni.slot = 1;
    TPoolProcessi pool(
        2, opzioni,
        [&](size_t k) {
            eventi.push_back("avvio " + std::to_string(k));
            return banco.Avvia(k, Helper("tobrisa_echo_args"), {"prima"});
        },
        [&](size_t k, Processo& p, EsitoAttesa) -> Processo* {
            eventi.push_back("fine " + std::to_string(k) + " " + p.Uscita());
            // Both ends of job 0 arrive with k = 0, so the address tells them apart. The first
            // returns the follow-up, and the follow-up's own end returns nullptr; without this
            // test it would ask for itself again and again.
            if (k != 0 || &p == &seconda) return nullptr;
            seconda.Avvia(Helper("tobrisa_echo_args"), {"seconda"});
            return &seconda;
        });
    EXPECT_TRUE(pool.Esegui());
    using namespace std::string_literals;
    // The s suffix keeps the NUL that the helper puts after its argument; a plain literal would
    // lose it on conversion to a string.
    EXPECT_EQ(eventi, (std::vector<std::string>{"avvio 0", "fine 0 prima\0"s, "fine 0 seconda\0"s, "avvio 1",
                                                "fine 1 prima\0"s}));
}

TEST(PoolProcessi, TimeLimitStopsTheJobAndSaysSo) {
    TBanco banco(2);
    std::vector<int> segnali(2, -1);
    OpzioniPool opzioni;
    opzioni.slot = 2;
    // Far above what the exit helper needs and far below the 60 seconds of the sleeper, so that
    // job 0 alone runs out of time.
    opzioni.limiteMs = 300;
    TPoolProcessi pool(
        2, opzioni,
        [&](size_t k) {
            return k == 0 ? banco.Avvia(k, Helper("tobrisa_sleeper"), {"60000"})
                          : banco.Avvia(k, Helper("tobrisa_exit"), {"0"});
        },
        [&](size_t k, Processo& p, EsitoAttesa esito) {
            EXPECT_EQ(esito, k == 0 ? EsitoAttesa::Scaduto : EsitoAttesa::Finito);
            EXPECT_TRUE(p.Finito());
            segnali[k] = p.Segnale();
            return banco.Fine(k, esito);
        });
    // Unlike a cancel, an expired limit concerns one job: the run goes on and Esegui returns true.
    EXPECT_TRUE(pool.Esegui());
    // This sleeper is not a stubborn one, so SIGTERM is enough. A process that exits by itself
    // reports signal 0.
    EXPECT_EQ(segnali, (std::vector<int>{SIGTERM, 0}));
    EXPECT_EQ(banco.fini, (std::vector<int>{1, 1}));
}

// Stubborn sleepers with stubborn grandchildren: only the SIGKILL to the group ends them.
class PoolAnnullato : public ::testing::Test {
protected:
    static constexpr size_t kLavori = 3;
    TBanco banco_{kLavori};

    // Two slots for three jobs leave job 2 waiting, so a start after the cancel would show up in
    // avviati. The stubborn sleepers sit out SIGTERM, and the 200 ms keep the wait before SIGKILL
    // short.
    OpzioniPool Opzioni() {
        OpzioniPool opzioni;
        opzioni.slot = 2;
        opzioni.attesaFermaMs = 200;
        return opzioni;
    }
    // The callbacks capture the fixture, which outlives the pool because the pool is a local of
    // the test body.
    TPoolProcessi::TAvvio Avvio() {
        return [this](size_t k) {
            return banco_.Avvia(k, Helper("tobrisa_sleeper"), {"60000", "stubborn", "grandchild"});
        };
    }
    TPoolProcessi::TFine Fine() {
        return [this](size_t k, Processo&, EsitoAttesa esito) { return banco_.Fine(k, esito); };
    }
    // True once both running sleepers have printed their own and their grandchild's id.
    bool TuttiSu() const {
        // A cancel before this point could meet a sleeper that has not yet set SIGTERM aside or
        // has no grandchild, and the test would prove less.
        return PidStampati(banco_.processi[0]).size() == 2 && PidStampati(banco_.processi[1]).size() == 2;
    }
    // A cancelled job gets no completion call, so fini stays at zero even for the two that ran.
    // The grandchildren are not children of the test and cannot be waited for; their end is looked
    // for by process id, for up to 10 seconds.
    void VerificaNessunFiglio() {
        EXPECT_EQ(banco_.avviati, (std::vector<size_t>{0, 1}));
        EXPECT_EQ(banco_.fini, (std::vector<int>{0, 0, 0}));
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_TRUE(banco_.processi[k].Finito());
            for (const pid_t pid : PidStampati(banco_.processi[k])) EXPECT_TRUE(SparitoEntro(pid, 10000)) << pid;
        }
    }
};

TEST_F(PoolAnnullato, CancelStopsEveryGroupAndStartsNothingMore) {
    OpzioniPool opzioni = Opzioni();
    opzioni.annullato = [this] { return TuttiSu(); };
    TPoolProcessi pool(kLavori, opzioni, Avvio(), Fine());
    EXPECT_FALSE(pool.Esegui());
    EXPECT_EQ(pool.InCorso(), 0u);
    VerificaNessunFiglio();
}

TEST_F(PoolAnnullato, AThrowingCancelLeavesNoChildOnceThePoolIsGone) {
    OpzioniPool opzioni = Opzioni();
    opzioni.annullato = [this] {
        if (TuttiSu()) throw std::runtime_error("interrotto");
        return false;
    };
    {
        // The inner scope makes the pool's destructor run before the check. The processes
        // themselves still live in banco_, so it is the pool that must have stopped them, not
        // their own destructors.
        TPoolProcessi pool(kLavori, opzioni, Avvio(), Fine());
        EXPECT_THROW(pool.Esegui(), std::runtime_error);
    }
    VerificaNessunFiglio();
}

// A start may pump the UI, where the user can cancel: the free slots after it stay empty.
TEST(PoolProcessi, NoJobStartsOnceACancelIsSeen) {
    TBanco banco(3);
    OpzioniPool opzioni;
    opzioni.slot = 3;
    // Turns true right after the first start, while two slots are still free and two jobs are
    // waiting. The pool has to ask again between one start and the next, not just once a turn.
    opzioni.annullato = [&] { return banco.avviati.size() == 1; };
    TPoolProcessi pool(
        3, opzioni, [&](size_t k) { return banco.Avvia(k, Helper("tobrisa_sleeper"), {"60000"}); },
        [&](size_t k, Processo&, EsitoAttesa esito) { return banco.Fine(k, esito); });
    EXPECT_FALSE(pool.Esegui());
    EXPECT_EQ(banco.avviati, std::vector<size_t>{0});
    // The job that was already running is stopped, and its completion is not called.
    EXPECT_TRUE(banco.processi[0].Finito());
    EXPECT_EQ(banco.fini, (std::vector<int>{0, 0, 0}));
}

int ChiamateHook = 0;
void ContaHook() { ++ChiamateHook; }

TEST(PoolProcessi, YieldsToTheUiOnlyWhenAsked) {
    for (const bool cede : {true, false}) {
        SCOPED_TRACE(cede ? "yields" : "does not yield");
        ChiamateHook = 0;
        AzzeraStatoCedeUI();
        // The hook is shared by the whole process, so the former one is kept and put back after
        // the run; otherwise later tests would go on counting here.
        const THookCedeUI prima = HookCedeUI;
        HookCedeUI = ContaHook;
        Processo processo;
        OpzioniPool opzioni;
        opzioni.cedeUI = cede;
        TPoolProcessi pool(
            1, opzioni,
            [&](size_t) {
                // The 50 ms of sleep make the pool wait, which is when it can yield.
                processo.Avvia(Helper("tobrisa_sleeper"), {"50"});
                return &processo;
            },
            [](size_t, Processo&, EsitoAttesa) -> Processo* { return nullptr; });
        EXPECT_TRUE(pool.Esegui());
        HookCedeUI = prima;
        // Whether the hook ran is compared, not how often, since the number of calls depends on
        // the machine's speed.
        EXPECT_EQ(ChiamateHook > 0, cede);
    }
}

}  // namespace
}  // namespace platform
