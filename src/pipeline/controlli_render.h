#pragma once
#include <cstdint>
#include <string>

#include "services/log_diagnosi.h"

// Texts and grid effects of the Brevinto window's render controls.

// The transposition label: "+2 semitoni", "0 semitoni", "-1 semitono" (English "semitones").
std::string TestoTonalita(int32_t posizione, bool inglese);
// A mute slider's label: the channel, or "Nessuno" / "None" for 0.
std::string TestoCanaleMuto(int32_t posizione, bool inglese);
// The kit program of a drum-kit item: items 1..8 of DrumKitValori, -1 otherwise.
int32_t KitDaVoce(int32_t voce);
// The item of a kit program: the last of 0..8 with that value, 0 when none.
int32_t VoceDaKit(int32_t programma);

// Mirrors the two mute sliders (a, b; 0 = none) into the grid's mute column, given the
// positions seen last time (pa, pb, updated here). Every cell written is logged. True when
// the grid has a mute column.
bool SincronizzaMuteGriglia(TTestiGriglia& griglia, int32_t a, int32_t b, int32_t& pa, int32_t& pb);
