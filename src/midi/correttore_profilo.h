#pragma once
#include <cstdint>

#include "midi/correttore_tipi.h"

// The group letter of a General MIDI program (0-based), or 0 for the programs no group
// claims: M accordion and harmonica, C guitars, B basses, A strings and ensembles, V choirs,
// F winds and synth leads, P pads.
char LetteraGruppoProgramma(int32_t programma);

// The profile of a program under the given group letters: all zero when the program has no
// group or its letter is off.
void ProfiloCorrezioneGM(TProfiloCorrezione& profilo, int32_t programma, const std::string& gruppi);
