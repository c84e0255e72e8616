#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

// Nearest integer with ties to even (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -1.5 -> -2), the rule
// every "rounded" value of the program follows. It does not depend on the floating-point
// rounding mode. NaN gives 0; values beyond the int64_t range saturate at its ends.
inline int64_t Arrotonda(double x) {
    if (std::isnan(x)) return 0;
    double intero = std::floor(x);
    const double resto = x - intero;  // exact: below 2^52 floor keeps the fraction, above it x is whole
    if (resto > 0.5 || (resto == 0.5 && std::fmod(intero, 2.0) != 0.0)) intero += 1.0;
    constexpr double limite = 9223372036854775808.0;  // 2^63
    if (intero >= limite) return std::numeric_limits<int64_t>::max();
    if (intero < -limite) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(intero);
}

}  // namespace platform
