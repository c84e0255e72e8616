#pragma once
#include <string>

#include "services/testi_griglia.h"

// The song version's SoundFont (key "Globale" of section "Canali" of the song's per-song
// settings file, also when empty) into soundFont, the SoundFont field's text, and into the
// grid's "Globale" row; then, when the field names a bank that does not exist, the missing
// banks of the field and of the grid are looked for again. Nothing for an empty MIDI path. True when soundFont or the grid changed.
bool CaricaConfigurazioneSidecar(const std::string& midi, std::string& soundFont, TTestiGriglia& griglia,
                                 const std::string& percorsoIni);
