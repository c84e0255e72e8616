#include "platform/core_cpu.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(NumeroCoreFisici, AlmenoUnoEStabile) {
    const int32_t core = NumeroCoreFisici();
    EXPECT_GE(core, 1);
    EXPECT_LE(core, 65536);
    const unsigned visti = std::thread::hardware_concurrency();
    if (visti > 0) {
        EXPECT_GE(core, static_cast<int32_t>(visti)) << "every usable processor is online";
    }
    int32_t daThread = 0;
    std::thread([&] { daThread = NumeroCoreFisici(); }).join();
    EXPECT_EQ(daThread, core);
}

}  // namespace
