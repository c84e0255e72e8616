/*
 * Reads a steady clock for measuring intervals and the wall clock for text, keeping no state
 * between calls.
 */
#include "platform/tempo.h"

#include <chrono>
#include <ctime>

namespace platform {

uint64_t TickCountMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string OraLocale(const char* formato) {
    const std::time_t adesso = std::time(nullptr);
    std::tm locale{};
    localtime_r(&adesso, &locale);
    char testo[64];
    // strftime returns 0 when the result does not fit, which gives an empty string.
    const size_t n = std::strftime(testo, sizeof testo, formato, &locale);
    return std::string(testo, n);
}

}  // namespace platform
