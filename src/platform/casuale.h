#pragma once
#include <cstdint>

namespace platform {

// The program's pseudo-random generator, one instance per thread, so that a seeded pass
// draws the same numbers on whatever thread it runs and threads never disturb each other.
//
// Generator: PCG32 (PCG-XSH-RR, 64-bit state, 32-bit output, multiplier
// 6364136223846793005, increment 1442695040888963407). Seeding with s: state = 0, one step,
// state += s, one step. A thread that never seeds starts as if seeded with 0.
// Each call of Casuale or CasualeReale consumes exactly one 32-bit output u:
//   Casuale(n)     = (u * n) >> 32 (64-bit product), 0 .. n-1
//   CasualeReale() = u / 2^32, in [0, 1)

void ImpostaSeme(uint32_t seme);

// Uniform integer from 0 to n - 1; 0 (without a draw) when n <= 0.
int32_t Casuale(int32_t n);

// Uniform real in [0, 1).
double CasualeReale();

}  // namespace platform
