/*
 * Rescales a tick length from 480 ticks per quarter: at division 96, 10 ticks give 2, while 1
 * gives 0.2 and is raised to 1.
 */
#include "analysis/scala_tick.h"

#include "platform/arrotonda.h"

int64_t ScalaTickDa480(int32_t divisione, int64_t tick) {
    const float d = static_cast<float>(divisione == 0 ? 480 : divisione);
    const float scalato = d / 480.0f * static_cast<float>(tick);
    const int64_t valore = platform::Arrotonda(scalato);
    return valore < 1 ? 1 : valore;
}
