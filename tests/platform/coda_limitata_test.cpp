#include "platform/coda_limitata.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Everything written reaches the reader in order, through a queue smaller than the stream;
// a close lets the reader take what is left first.
TEST(CodaLimitataTest, CarriesTheStreamInOrderAndEndsOnClose) {
    TCodaLimitata<int> coda(2);
    std::thread scrive([&coda] {
        for (int i = 0; i < 100; ++i) ASSERT_TRUE(coda.Metti(i));
        coda.Chiudi();
    });
    std::vector<int> letti;
    int v = 0;
    while (coda.Prendi(v)) letti.push_back(v);
    scrive.join();
    ASSERT_EQ(letti.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(letti[static_cast<size_t>(i)], i);
}

// A reader that leaves frees a writer waiting for room; a close that drops leaves nothing.
TEST(CodaLimitataTest, EitherSideMayEndIt) {
    TCodaLimitata<int> piena(1);
    ASSERT_TRUE(piena.Metti(1));
    std::thread scrive([&piena] { EXPECT_FALSE(piena.Metti(2)); });
    piena.Lascia();
    scrive.join();

    TCodaLimitata<int> scartata(4);
    ASSERT_TRUE(scartata.Metti(1));
    scartata.Chiudi(true);
    int v = 0;
    EXPECT_FALSE(scartata.Prendi(v));
}

}  // namespace
