#pragma once
#include <cstdint>
#include <string>

#include "audio/wav.h"

// Window-by-window levels and gains of a whole WAV, streamed in constant memory. A window is
// round(rate x FinestraMs / 1000) frames, at least 1; FinestraMs must be 10..2000.

// One plain mean-square level in dB per window, all channels together (a full-scale square
// is 0, a full-scale sine about -3, digital silence -120); the last window may be shorter and
// is averaged over what it holds. Empty, without opening the file, for a window outside
// 10..2000 ms; every reader error (see TWav) is thrown to the caller.
TPunteSerie ProfiloWavLoudness(const std::string& NomeFile, int32_t FinestraMs);

// Writes Destinazione as a 32-bit float copy of Sorgente with the gain InviluppoDb (one dB
// value per window, moving linearly in dB to the next window's value; the last holds)
// applied. The envelope needs a value for every window; extra values are ignored. Never
// throws: false for a window outside 10..2000 ms, an empty envelope or path, the same file
// as source and destination, any read or write error or a short envelope; a false result
// leaves no destination file.
bool ApplicaInviluppoDbWav(const std::string& Sorgente, const std::string& Destinazione,
                           const TPunteSerie& InviluppoDb, int32_t FinestraMs);
