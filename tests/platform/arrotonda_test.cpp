/*
 * Runs one table of doubles and expected int64_t results through Arrotonda, first in the default
 * rounding mode and then in the upward one, covering halves, NaN and values outside the int64_t
 * range.
 */
#include "platform/arrotonda.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <limits>

namespace {

using platform::Arrotonda;

struct Caso {
    double valore;
    int64_t atteso;
};

constexpr int64_t kMassimo = std::numeric_limits<int64_t>::max();
constexpr int64_t kMinimo = std::numeric_limits<int64_t>::min();

const Caso kCasi[] = {
    {0.5, 0},
    {1.5, 2},
    {2.5, 2},
    {3.5, 4},
    {-0.5, 0},
    {-1.5, -2},
    {-2.5, -2},
    {0.49999999999999994, 0},
    {2.5000000000000004, 3},
    {-2.4, -2},
    {126.6, 127},
    {4503599627370495.5, 4503599627370496},  // the last exact half below 2^52
    {9007199254740993.0, 9007199254740992},  // not representable: already whole
    {std::numeric_limits<double>::quiet_NaN(), 0},
    {1e300, kMassimo},
    {-1e300, kMinimo},
    {std::numeric_limits<double>::infinity(), kMassimo},
    {-std::numeric_limits<double>::infinity(), kMinimo},
    {9223372036854775808.0, kMassimo},
    {-9223372036854775808.0, kMinimo},
};

TEST(Arrotonda, RoundsHalvesToEvenAndSaturates) {
    for (const Caso& c : kCasi) EXPECT_EQ(Arrotonda(c.valore), c.atteso) << c.valore;
}

TEST(Arrotonda, DoesNotFollowTheRoundingMode) {
    // The rounding mode is state of the thread and would carry over into later tests, so the loop
    // is followed by a return to nearest. EXPECT_EQ does not leave the function on a mismatch, so
    // that reset is still reached.
    std::fesetround(FE_UPWARD);
    for (const Caso& c : kCasi) EXPECT_EQ(Arrotonda(c.valore), c.atteso) << c.valore;
    std::fesetround(FE_TONEAREST);
}

}  // namespace
