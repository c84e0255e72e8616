// A worker thread put at the lowest priority: the thread runs under SCHED_IDLE at nice 19, a
// program it starts inherits both, and the other threads keep theirs.
#include "platform/filo_lavoro.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "platform/processo.h"

namespace {

struct TPriorita {
    int politica = -1;
    int nice = 0;
};

TPriorita PrioritaFiloCorrente() {
    return {sched_getscheduler(0), getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()))};
}

TEST(FiloLavoro, AtTheLowestPriorityTheThreadAndItsProgramsRunWhenNothingElseDoes) {
    const TPriorita primaQui = PrioritaFiloCorrente();
    TPriorita filo;
    std::string figlio;
    platform::FiloLavoro lavoro(1 << 20);
    lavoro.Avvia([&] {
        platform::PrioritaMinimaFiloCorrente();
        filo = PrioritaFiloCorrente();
        // Fields 19 (nice) and 41 (policy) of the child's own stat line.
        figlio = platform::EseguiProgramma("/bin/sh", {"-c", "cut -d' ' -f19,41 /proc/self/stat"}).uscita;
    });
    lavoro.Attendi();
    EXPECT_EQ(filo.politica, SCHED_IDLE);
    EXPECT_EQ(filo.nice, 19);
    std::istringstream campi(figlio);
    int nice = 0, politica = -1;
    ASSERT_TRUE(campi >> nice >> politica) << figlio;
    EXPECT_EQ(nice, 19);
    EXPECT_EQ(politica, SCHED_IDLE);
    const TPriorita dopoQui = PrioritaFiloCorrente();
    EXPECT_EQ(dopoQui.politica, primaQui.politica);
    EXPECT_EQ(dopoQui.nice, primaQui.nice);
}

}  // namespace
