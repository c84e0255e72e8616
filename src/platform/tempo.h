#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Milliseconds of a monotonic clock; only differences between two readings mean anything.
uint64_t TickCountMs();

// The local date and time now, written by strftime with the given format
// (e.g. "%Y-%m-%d %H:%M:%S"); at most 63 characters.
std::string OraLocale(const char* formato);

}  // namespace platform
