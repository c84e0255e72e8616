#pragma once
#include <cstdint>
#include <string>

// Whether a family bank suits the guitar or bass timbre a style forced on a channel, so that a
// style never puts a distorted guitar where it asked for a clean or acoustic one.

// The file exists and suits the GM program (24-27 guitars, 32 acoustic bass): its lower-cased
// name has none of the program's rejection words and, for an SFZ or a one-preset SF2, one of
// its fitting words; an SF2 of several presets suits when it holds bank 0 with the program.
bool SFAdattoAlTimbro(const std::string& file, int32_t programma);

// The SF2 really holds that bank and program: a one-preset file only when it is that preset
// (Sf2HaPreset answers 1 for any program of a one-preset file).
bool Sf2HaPresetProprio(const std::string& file, int32_t banco, int32_t programma);
