/*
 * Checks that the processor count follows the affinity mask of the calling thread, and that total
 * and busy times and the processor name are taken correctly from system text. The parsers receive
 * their text as an argument, so fixed strings drive them, and a single call reads the running
 * system. The mask is narrowed on a helper thread only: it belongs to a thread, and a change on
 * the main one would carry over to the tests that follow.
 */
#include "platform/core_cpu.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <string>
#include <thread>

namespace {

TEST(NumeroCoreFisici, AlmenoUnoEStabile) {
    const int32_t core = NumeroCoreFisici();
    EXPECT_GE(core, 1);
    EXPECT_LE(core, 65536);
    cpu_set_t consentite;
    CPU_ZERO(&consentite);
    // Pid 0 stands for the calling thread. A new thread inherits its creator's mask, so the helper
    // below has to arrive at the same count.
    ASSERT_EQ(sched_getaffinity(0, sizeof consentite, &consentite), 0);
    EXPECT_EQ(core, CPU_COUNT(&consentite)) << "every processor this process may use";
    int32_t daThread = 0;
    std::thread([&] { daThread = NumeroCoreFisici(); }).join();
    EXPECT_EQ(daThread, core);
}

// A thread held to one processor (as taskset holds a process) sizes its pools to one.
TEST(NumeroCoreFisici, SoloLeCpuConsentite) {
    cpu_set_t consentite;
    CPU_ZERO(&consentite);
    ASSERT_EQ(sched_getaffinity(0, sizeof consentite, &consentite), 0);
    // Processor 0 may lie outside the mask, so the lowest one allowed is searched for.
    int32_t prima = 0;
    while (!CPU_ISSET(prima, &consentite)) ++prima;
    // Stays 0 if the affinity call fails, and the check below then fails too.
    int32_t daThread = 0;
    std::thread([&] {
        cpu_set_t una;
        CPU_ZERO(&una);
        CPU_SET(prima, &una);
        if (sched_setaffinity(0, sizeof una, &una) == 0) daThread = NumeroCoreFisici();
    }).join();
    EXPECT_EQ(daThread, 1);
}

// The "cpu" line's first eight fields make the total, all but idle and iowait the busy part;
// per-processor lines and later fields count for nothing.
TEST(TempiCpu, FromTheCpuLineOfStat) {
    // In the nine-field row the total is 1+2+...+8 = 36 and the ninth field, 1000, is left out;
    // taking off idle 4 and iowait 5 leaves 27 busy.
    struct Caso {
        const char* nome;
        const char* stat;
        bool letti;
        uint64_t totale, occupato;
    } casi[] = {
        {"ten fields", "cpu  100 0 100 800 0 0 0 0 0 0\ncpu0 1 2 3\n", true, 1000, 200},
        {"iowait is idle", "cpu  150 0 150 1000 100 0 0 0\n", true, 1400, 300},
        {"nine fields", "cpu  1 2 3 4 5 6 7 8 1000\n", true, 36, 27},
        {"no line end", "cpu 1 1 1 1", true, 4, 3},
        {"per-processor line only", "cpu0 1 2 3 4\n", false, 0, 0},
        {"garbage", "garbage", false, 0, 0},
    };
    for (const Caso& c : casi) {
        const TTempiCpu tempi = TempiCpuDaStat(c.stat);
        EXPECT_EQ(tempi.Letti, c.letti) << c.nome;
        EXPECT_EQ(tempi.Totale, c.totale) << c.nome;
        EXPECT_EQ(tempi.Occupato, c.occupato) << c.nome;
    }
    const TTempiCpu reale = TempiCpu();
    ASSERT_TRUE(reale.Letti);
    EXPECT_LE(reale.Occupato, reale.Totale);
    EXPECT_GT(reale.Totale, 0u);
}

TEST(TempiCpu, ProcessorName) {
    // Blanks inside the name stay and those around it go. A "model" line is not a "model name"
    // line, so the second text gives an empty name.
    EXPECT_EQ(NomeProcessoreDaCpuinfo("processor\t: 0\nmodel name\t: AMD EPYC 7B13 \nflags\t: fpu\n"), "AMD EPYC 7B13");
    EXPECT_EQ(NomeProcessoreDaCpuinfo("processor : 0\nmodel : 85\n"), "");
    EXPECT_EQ(NomeProcessoreDaCpuinfo(""), "");
}

}  // namespace
