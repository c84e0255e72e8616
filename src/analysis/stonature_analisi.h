#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/stonature_lettura.h"

// One decided move: the key bytes of a note-on and its note-off get a new key.
struct TPatchSt {
    uint8_t Canale = 0;
    int32_t PosizioneOn = 0;
    int32_t PosizioneOff = 0;
    uint8_t NuovaNota = 0;
};

// The harmonic analysis of a whole song: the notes to move by one semitone because they
// clash with what the other channels play, on a pitch class rare in the song, where the
// neighbouring pitch agrees with the others. Log lines go to the callback. Fills the
// notes' times and effective pitches.
std::vector<TPatchSt> AnalizzaArmonia(TBranoSt& brano, const std::function<void(const std::string&)>& log);
