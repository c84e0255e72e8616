#pragma once
#include <cstdint>

namespace platform {

// Milliseconds of a monotonic clock; only differences between two readings mean anything.
uint64_t TickCountMs();

}  // namespace platform
