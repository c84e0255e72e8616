#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "services/log_diagnosi.h"

// The channel grid's volumes and octave shifts written into the one MIDI that engine 0
// renders for the whole song. Row c + 2 is channel c; column 3 is the volume in percent and
// column 5 the octave shift. The drum channel's gain also follows the drum-intensity slider
// (90 = unchanged) when the window has one. On success the working file given is deleted
// and midi names the new file; false leaves midi unchanged.
bool ApplicaGrigliaCanaliMidi(std::string& midi, const TTestiGriglia& griglia,
                              std::optional<int32_t> intensitaBatteria);
