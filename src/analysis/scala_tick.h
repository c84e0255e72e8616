#pragma once
#include <cstdint>

// The MIDI analyses write their tick tolerances for 480 ticks per quarter note; this gives
// the same length at the song's division: division / 480 x ticks in single precision,
// rounded (ties to even), at least 1. A division of 0 counts as 480.
int64_t ScalaTickDa480(int32_t divisione, int64_t tick);
