#pragma once
#include <cstdint>

// Switches of the echo and doubling detector, published by the settings loader before
// every job from the song options "EcoFiati", "EcoSfasato", "RaddoppiSimultanei" and
// "LivelloPianoforti".
struct TInterruttoriEco {
    int32_t ModoEcoFiati = 0;    // echo copies of winds and synth leads: 0 keep, 1 attenuate, 2 silence
    int32_t ModoEcoSfasato = 0;  // delayed copies of keyboards and guitars: 0 keep, 1 attenuate, 2 remove
    bool UsaRaddoppiSimultanei = true;  // lower channels doubling another in unison or octaves
    bool UsaLivelloPianoforti = true;   // lower secondary pianos much louder than the main one
};

// The process-wide switches (set and read on the GUI thread).
TInterruttoriEco& InterruttoriEco();
