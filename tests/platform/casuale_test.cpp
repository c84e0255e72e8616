#include "platform/casuale.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using platform::Casuale;
using platform::CasualeReale;
using platform::ImpostaSeme;

std::vector<int32_t> Sequenza(uint32_t seme, int quanti) {
    ImpostaSeme(seme);
    std::vector<int32_t> numeri;
    for (int i = 0; i < quanti; ++i) numeri.push_back(Casuale(100000));
    return numeri;
}

TEST(Casuale, SameSeedGivesTheSameSequence) {
    const auto prima = Sequenza(17 * 31 + 7919, 1000);
    EXPECT_EQ(Sequenza(17 * 31 + 7919, 1000), prima);
    EXPECT_NE(Sequenza(17 * 31 + 7919 + 1, 1000), prima);
}

// Pins the generator: a change here changes how every seeded song renders. The raw outputs
// are those of PCG32 (XSH-RR 64/32) on the default increment.
TEST(Casuale, IsThePcg32Generator) {
    EXPECT_EQ(Sequenza(42, 4), (std::vector<int32_t>{76155, 41808, 44811, 26613}));
    ImpostaSeme(42);
    EXPECT_EQ(CasualeReale(), 0xc2f57bd6U / 4294967296.0);
    EXPECT_EQ(Casuale(INT32_MAX), static_cast<int32_t>((uint64_t{0x6b07c4a9U} * INT32_MAX) >> 32U));

    std::vector<int32_t> senzaSeme;
    std::thread([&] {
        for (int i = 0; i < 4; ++i) senzaSeme.push_back(Casuale(100000));
    }).join();
    EXPECT_EQ(senzaSeme, (std::vector<int32_t>{90679, 47849, 53902, 68121}));  // a fresh thread starts from seed 0
}

TEST(Casuale, StaysInRange) {
    ImpostaSeme(1);
    std::array<int, 7> conteggi{};
    for (int i = 0; i < 70000; ++i) {
        const int32_t n = Casuale(7);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 7);
        ++conteggi[static_cast<size_t>(n)];
        const double r = CasualeReale();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
    for (int c : conteggi) EXPECT_NEAR(c, 10000, 500);
    EXPECT_EQ(Casuale(1), 0);
    EXPECT_EQ(Casuale(0), 0);
    EXPECT_EQ(Casuale(-5), 0);
}

TEST(Casuale, ThreadsDoNotShareTheGenerator) {
    const auto atteso = Sequenza(12345, 2000);
    std::vector<std::vector<int32_t>> risultati(4);
    std::vector<std::thread> fili;
    for (auto& r : risultati) {
        fili.emplace_back([&r] { r = Sequenza(12345, 2000); });
    }
    // Draws on this thread while the others run must not disturb them.
    ImpostaSeme(999);
    for (int i = 0; i < 10000; ++i) Casuale(10);
    for (auto& f : fili) f.join();
    for (const auto& r : risultati) EXPECT_EQ(r, atteso);
}

}  // namespace
