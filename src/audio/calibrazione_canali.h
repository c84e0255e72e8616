#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Writes the one-note test song of the level calibration (replacing any file of that name):
// format 0, one track: program p on channel 1, note 60 at velocity 100 for `durata` ticks,
// end of track division / 2 ticks later. False, writing nothing, for a program outside
// 0..127 or a duration that does not fit a MIDI delta time (0..0x0FFFFFFF); false when the
// file cannot be written.
bool ScriviMidiCalibrazione(const std::string& percorso, uint16_t divisione, int32_t programma, int32_t durata);

// Renders one test note per channel with fluidsynth (the channel's program on the channel's
// bank) and gives each measured channel the gain that brings its test peak to the mean of
// all measured peaks, held within 0.5..2.0. Channels beyond either list, with a program
// outside 0..127, a missing bank or a peak of 0.001 or less keep 1.0. True when at least
// two channels were measured; false (all gains 1.0) otherwise or when fluidsynth is missing.
// A render taking more than 5 s is stopped. The temporary MIDI and WAV files are deleted on
// every path; an error reading a WAV is thrown to the caller after that.
bool CalibraGuadagniCanali(const std::string& fluidsynth, const std::vector<int32_t>& programmi,
                           const std::vector<std::string>& banchi, std::array<double, 16>& guadagni);
