#pragma once
#include <algorithm>
#include <cstdint>

#include "platform/arrotonda.h"

// A note-on velocity times a factor: rounded with ties to even, kept to 1-127 so that a
// scaled note never turns into a note-off.
inline uint8_t ScalaVelocita(uint8_t velocita, double fattore) {
    const int64_t scalata = platform::Arrotonda(velocita * fattore);
    return static_cast<uint8_t>(std::clamp<int64_t>(scalata, 1, 127));
}
