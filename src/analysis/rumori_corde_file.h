#pragma once
// The file handling the two string-noise operations share.
#include <array>
#include <cstdint>
#include <string>

#include "midi/evento_midi.h"

struct TBranoRumori {
    std::array<uint8_t, 14> Intestazione{};
    uint16_t Divisione = 480;
    TArrayEventi Eventi;  // every track, one after the other, in file order
};

enum class TLetturaRumori { lrRiuscita, lrLettura, lrFormato };

// The header must have length 6, a tick division and format 0 or 1.
TLetturaRumori LeggiBranoRumori(const std::string& nomeFile, TBranoRumori& brano);

// The events (sorted by the writer, one End of Track put at fine) as one track under the
// source's header with format 0 and one track. False when the file could not be written.
bool ScriviBranoRumori(const std::string& destinazione, const TBranoRumori& brano, TArrayEventi eventi, int64_t fine);
