#include "platform/memoria.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The kernel's figures as they stand in /proc/meminfo; a line of another key that only begins
// like MemTotal, blanks around the value and a figure that is not a number.
TEST(MemoriaSistema, FiguresOfMeminfo) {
    struct Caso {
        const char* nome;
        const char* meminfo;
        uint64_t totale;
        std::optional<uint64_t> disponibile;
    } casi[] = {
        {"both", "MemTotal:       16384000 kB\nMemFree:  100 kB\nMemAvailable:    8192000 kB\n", 16384000, 8192000},
        {"old kernel", "MemTotal: 16777216 kB\nMemFree: 1 kB\n", 16777216, std::nullopt},
        {"key order and near names", "MemTotalX: 5 kB\nMemAvailable:\t7 kB\nMemTotal:\t9 kB", 9, 7},
        {"no total", "MemFree: 1 kB\n", 0, std::nullopt},
        {"not numbers", "MemTotal: tanta\nMemAvailable: poca\n", 0, 0},
        {"empty", "", 0, std::nullopt},
    };
    for (const Caso& c : casi) {
        const platform::TMemoriaSistema memoria = platform::MemoriaDaMeminfo(c.meminfo);
        EXPECT_EQ(memoria.TotaleKB, c.totale) << c.nome;
        EXPECT_EQ(memoria.DisponibileKB, c.disponibile) << c.nome;
    }
    const platform::TMemoriaSistema reale = platform::MemoriaSistema();
    EXPECT_GT(reale.TotaleKB, 0u);
    ASSERT_TRUE(reale.DisponibileKB);
    EXPECT_LE(*reale.DisponibileKB, reale.TotaleKB);
}

}  // namespace
