#include "platform/core_cpu.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

namespace {

TEST(NumeroCoreFisici, AlmenoUnoEStabile) {
    const int32_t core = NumeroCoreFisici();
    EXPECT_GE(core, 1);
    EXPECT_LE(core, 65536);
    cpu_set_t consentite;
    CPU_ZERO(&consentite);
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
    int32_t prima = 0;
    while (!CPU_ISSET(prima, &consentite)) ++prima;
    int32_t daThread = 0;
    std::thread([&] {
        cpu_set_t una;
        CPU_ZERO(&una);
        CPU_SET(prima, &una);
        if (sched_setaffinity(0, sizeof una, &una) == 0) daThread = NumeroCoreFisici();
    }).join();
    EXPECT_EQ(daThread, 1);
}

}  // namespace
