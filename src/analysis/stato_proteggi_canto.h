#pragma once
#include <cstdint>

// Switches of the voice-protection module that the window's drum choices are copied into
// before a job and that the drum-kit pass and the final mix read.
struct TStatoProteggiCanto {
    int32_t KitBatteriaGlobale = -1;       // General MIDI drum-kit program; -1 keeps the song's kit
    bool BatteriaSenzaRiverbero = false;   // render the drums dry
};

// The one process-wide instance.
TStatoProteggiCanto& StatoProteggiCanto();

// Back to the built-in defaults.
void AzzeraStatoProteggiCanto();
