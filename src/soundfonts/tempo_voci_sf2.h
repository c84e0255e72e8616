#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/note_tenute.h"

// How long the voices of a channel's notes sound in a SoundFont 2 synthesizer, which is what
// a render of them costs beyond what every render of the song costs alike. Each note starts a
// voice for every zone of the preset (an instrument zone inside a preset zone) that holds its
// key and velocity; a voice sounds while the key is held and through its release when its
// sample loops, and for the sample's length at most when it plays once.

// The voices' seconds summed over the notes, for the preset the synthesizer picks for
// bank:program (ScegliPresetSF2); -1 when the file is no readable SoundFont 2 or has no such
// preset.
double SecondiVociSF2(const std::string& Sf2, int32_t Banco, int32_t Programma, const std::vector<TNotaTenuta>& Note);
