#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "audio/wav.h"

// Frames of one analysis window: round(rate x ms / 1000), at least 1.
int64_t FramePerFinestra(uint32_t frequenza, double finestraMs);

// Streams the reader (from its current position) into a new float WAV at destinazione with a
// gain envelope in dB applied: across window i the gain moves linearly in dB from
// inviluppo[i] to inviluppo[i + 1] (the last value holds), and every sample is multiplied by
// 10^(segno x gain / 20). prima runs before every block (a cancel check may throw from it).
// Throws std::runtime_error(messaggioIncompleto) when the envelope has fewer values than
// the file has windows, "Durata WAV alterata" when fewer frames than declared arrive, and
// every reader and writer error; the destination is then deleted.
void ScriviWavConInviluppo(TWav& sorgente, const std::string& destinazione, int64_t framePerFinestra,
                           const TPunteSerie& inviluppo, double segno, const std::function<void()>& prima,
                           const char* messaggioIncompleto);
