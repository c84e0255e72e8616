#pragma once
#include <cstdint>

// The number of processors this process may run on, at least 1; callers size their pools of
// parallel outside processes with it. Safe to call from several threads at once.
int32_t NumeroCoreFisici();
