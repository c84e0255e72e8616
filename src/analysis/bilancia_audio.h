#pragma once
#include <span>
#include <string>

#include "midi/evento_midi.h"

// Per-channel level corrections in dB written into a song as channel-volume controllers, for
// exporting a balanced MIDI. Levels are only lowered: the channel with the highest correction
// (or 0 dB when every correction is negative) keeps its level and the others are turned down
// relative to it. Entry c corrects channel c; entries that are not finite, and channels past
// the end of the array, are left alone.

// Scales every controller 7 of a corrected channel by the General MIDI volume law and gives a
// corrected channel that has no volume before a note one at that note. A GM system on/off
// message resets volumes, so the next note of each corrected channel gets one again. The list
// comes back sorted with fresh order keys.
void ApplyAudioBalanceEvents(TArrayEventi& eventi, std::span<const double> correzioniDb);

// Reads the source, balances it and writes it as one format-0 track. False when the two paths
// name the same file or the source cannot be read.
bool WriteBalancedMidi(const std::string& origine, const std::string& destinazione,
                       std::span<const double> correzioniDb);
