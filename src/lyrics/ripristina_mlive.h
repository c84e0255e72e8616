#pragma once
#include <cstdint>
#include <string>

#include "midi/evento_midi.h"

// Puts back the M-Live sync controllers (31, 98, 99, 100 on channel 1) of the source file
// into an event list that a pass has rewritten, at the list's division, so that a corrected
// export keeps its karaoke timing. Controllers already there (same tick, number and value)
// are not doubled; the list is sorted afterwards. Returns how many were inserted: 0 when the
// source cannot be read or is not an M-Live karaoke file.
int32_t RipristinaClockMLive(const std::string& nomeMidi, uint16_t divisione, TArrayEventi& eventi);
