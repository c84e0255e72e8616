#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "analysis/analisi_canali.h"

// Echo and doubling detection: finds the channels that double each other (written-out
// echoes, copies only in some sections, unison or octave doublings, secondary pianos much
// louder than the main one) and gives each channel a stereo position (-100..100, -999 to
// keep its own), a level factor and a replacement program (-1 to keep its own) that spread
// and thin out the doubled parts. Rebuilds the shared delayed-echo state (stato_eco.h) and
// its report. Reads the switches of interruttori_eco.h.
//
// True when the file's header was read and the analysis ran. The outputs are written up
// to their last index (at most 16).
bool RilevaEcoStrumentiRaddoppiati(const std::string& nomeFile, const TCanaliInfoArray& info,
                                   std::span<int32_t> PanCanale, std::span<double> GainCanale,
                                   std::span<int32_t> ProgrammaCanale, uint16_t divisioneTimecode);
