#pragma once
#include <cstdint>
#include <string>

// Quick looks at the presets of a SoundFont 2 file (read by TInfoSF2),
// for the bank assignment of the channel grid. Every fault of the file (missing, short,
// wrong header, chunk sizes running past the end) is absorbed into the result.

// 1 when the file holds the preset at that bank and program, or holds a single preset (a
// synthesizer would use it anyway); 0 when it lacks it; -1 when it is no readable SoundFont.
int32_t Sf2HaPreset(const std::string& percorso, int32_t banco, int32_t programma);

// True, with its bank and program, when the file holds exactly one preset; otherwise false
// and both values 0.
bool Sf2PresetUnico(const std::string& percorso, int32_t& banco, int32_t& programma);

// True when the file holds the preset of that program in bank 0, the General MIDI bank the
// tuning probes play; false for a file that lacks it or is no readable SoundFont.
bool Sf2ContienePreset(const std::string& percorso, int32_t programma);
