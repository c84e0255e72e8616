#pragma once
#include <cstdint>
#include <span>

#include "balance/profilo_loudness.h"
#include "midi/evento_midi.h"

// The role balancing written into the MIDI as channel volume, for the corrected-MIDI export
// and the audio-to-MIDI tool's balanced preview: every channel's volume follows its gain curve
// (dB per 100 ms window, by 0-based channel; empty: none) or its static gain (dB) in 100 ms
// steps. Gains are taken relative to the largest of 0, every static gain and every curve
// value, so no volume grows; a volume v becomes round(v x 10^(g / 40)), 1..127, 0 stays 0.
// Channels without a note-on are left alone. The list is sorted again and its order keys
// rewritten; an SMPTE or zero division leaves it untouched.
void ApplicaBilanciamentoRuoliMidi(TArrayEventi& eventi, uint16_t divisione, std::span<const TProfiloLoudness> curve,
                                   std::span<const double> guadagniStatici);
