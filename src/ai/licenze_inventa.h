#pragma once
#include <string>

// The acceptance of the AI models' terms, kept in inventa_audio.ini in the application's
// configuration folder ([Licenze] Versione, Data).

// The version of the terms a recorded acceptance must name.
inline constexpr const char* kVersioneLicenzeInventa = "2026-11-29";

// $XDG_CONFIG_HOME/Tobrisa/inventa_audio.ini (or ~/.config/...); the folder is not made here.
std::string PercorsoIniInventa();

// True when the file records the current terms version. Any error gives false.
bool InventaLicenzeAccettate();

// Records the current version and the local time "yyyy-mm-dd hh:nn"; any error is ignored
// (the terms are then asked again next time).
void SalvaLicenzeAccettate();
