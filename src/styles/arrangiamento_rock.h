#pragma once
#include <array>
#include <cstdint>
#include <string>

// Per channel the GM program confirmed for the rock-blues arrangement, -1 to keep the
// channel; channel 10 holds a drum-kit program (0 = Standard).
using TProgrammiRock = std::array<int32_t, 16>;

// Rewrites the styled MIDI so the chosen channels play the confirmed programs (bank 0) and,
// with dry drums, the drums lose their reverb send and their toms soften. The destination
// must not exist yet; any failure leaves neither it nor a temporary file.
bool CreaArrangiamentoRock(const std::string& sorgente, const std::string& destinazione,
                           const TProgrammiRock& programmi, bool batteriaAsciutta);

// Channel 10: reverb send (CC91) to 0 and toms at 80 %.
bool ApplicaBatteriaAsciutta(const std::string& sorgente, const std::string& destinazione);

// True when the channel plays only that program at bank 0 (and selects it at least once).
bool ProgrammaGiaPresente(const std::string& file, int32_t canale, int32_t programma);
