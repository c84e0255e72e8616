#pragma once
#include <vector>

#include "lyrics/file_srt.h"
#include "lyrics/righe_testo.h"

// Cue times of lines sung from a MIDI file: each line shows from 1000 ms before it is sung
// (never before the previous line's start, never below 0) and stays until the next line is
// sung, at most 6 s after its last piece; the last one stays 4 s after its last piece. A cue
// that would end too early lasts 500 ms (before the next line) or 1000 ms.
std::vector<TCueMs> CueDaRighe(const TRighe& righe);
