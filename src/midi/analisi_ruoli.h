#pragma once
#include <array>
#include <cstdint>

#include "midi/evento_midi.h"

// What the style presets learn about the channels of one track.

enum TRuoloCanale : int32_t { rcNessuno, rcBasso, rcAccordi, rcMelodia, rcBatteria };

// Channel 9 is the drums whatever it holds; a channel without notes has no role; a low
// average note makes a bass, three or more notes at once chords, anything else a melody.
void RuoliCanali(const TArrayEventi& eventi, std::array<int32_t, 16>& ruoli);

// 0 pianos, organs and guitars; 1 strings, ensembles, choirs and pads; 2 winds; 3 the rest.
int32_t ClasseFamigliaGM(int32_t programma);

// Per channel the first program changed to (-1 when none) and the share of completed notes
// that last at least three quarters of a beat (0 without completed notes).
void AnalisiLegato(const TArrayEventi& eventi, uint16_t divisione, std::array<int32_t, 16>& primiProgrammi,
                   std::array<double, 16>& quoteLunghe);
