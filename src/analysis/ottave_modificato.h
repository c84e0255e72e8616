#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The pre-scan of a track for the modified copy: how far each of its note-ons moves beyond
// the transposition so that, after a downward transposition, guitar chords stay at or above
// E2 (40) and bass chords at or above E1 (28), and bass lines that would mostly fall below
// C2 (36) stay an octave higher.
struct TOttaveTraccia {
    std::array<int32_t, 16> Ottava{};  // per channel: 0 or 12
    std::vector<int32_t> Extra;        // per note-on with velocity above 0 outside the drums, in order
};

// programmi follows the program changes and carries over from one track to the next.
TOttaveTraccia PrescansioneOttave(std::span<const uint8_t> corpo, int32_t trasposizione, uint16_t divisione,
                                  std::array<int32_t, 16>& programmi);
