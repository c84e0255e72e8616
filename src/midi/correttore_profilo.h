#pragma once
#include <cstdint>
#include <string>

#include "midi/correttore_tipi.h"

// The profile of a General MIDI program (0-based) under the given group letters: all zero
// when the program belongs to no group (M accordion and harmonica, C guitars, B basses, A
// strings and ensembles, V choirs, F winds and synth leads, P pads) or its letter is off.
void ProfiloCorrezioneGM(TProfiloCorrezione& profilo, int32_t programma, const std::string& gruppi);
