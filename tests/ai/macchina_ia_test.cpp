#include "ai/macchina_ia.h"

#include <gtest/gtest.h>

namespace {

TEST(MacchinaIA, MemoryFromMeminfo) {
    const char* conAvailable = "MemTotal:       16384000 kB\nMemFree:  100 kB\nMemAvailable:    8192000 kB\n";
    EXPECT_NEAR(MemoriaDaMeminfo(conAvailable, true), 16384000.0 / 1048576, 1e-12);
    EXPECT_NEAR(MemoriaDaMeminfo(conAvailable, false), 8192000.0 / 1048576, 1e-12);
    // Old kernels give no available figure: the total minus 4 GB.
    EXPECT_NEAR(MemoriaDaMeminfo("MemTotal: 16777216 kB\n", false), 12.0, 1e-12);
    EXPECT_EQ(MemoriaDaMeminfo("MemFree: 1 kB\n", true), -1);
    EXPECT_EQ(MemoriaDaMeminfo("MemTotal: tanta\n", false), -1);
    EXPECT_EQ(MemoriaDaMeminfo("", false), -1);
    EXPECT_GT(MemoriaGB(true), 0);
    EXPECT_LE(MemoriaGB(false), MemoriaGB(true));
}

TEST(MacchinaIA, ProcessorUseBetweenReadings) {
    TCampioneCpu cpu;
    EXPECT_EQ(cpu.Da("cpu  100 0 100 800 0 0 0 0 0 0\ncpu0 1 2 3\n"), 0);  // first reading
    EXPECT_DOUBLE_EQ(cpu.Da("cpu  150 0 150 900 0 0 0 0 0 0\n"), 50.0);
    EXPECT_DOUBLE_EQ(cpu.Da("cpu  150 0 150 900 0 0 0 0 0 0\n"), 50.0);  // no time passed: kept
    EXPECT_DOUBLE_EQ(cpu.Da("garbage"), 50.0);
    EXPECT_DOUBLE_EQ(cpu.Da("cpu  150 0 150 1000 100 0 0 0\n"), 0.0);  // idle and iowait
    const double reale = cpu.CpuMac();
    EXPECT_GE(reale, 0);
    EXPECT_LE(reale, 100);
}

TEST(MacchinaIA, ProcessorName) {
    EXPECT_EQ(ModelloDaCpuinfo("processor\t: 0\nmodel name\t: AMD EPYC 7B13\nflags\t: fpu\n"), "AMD EPYC 7B13");
    EXPECT_EQ(ModelloDaCpuinfo("processor : 0\n"), "?");
    EXPECT_FALSE(ModelloCpu().empty());
}

}  // namespace
