#pragma once
#include <string>

#include "settings/impostazioni_globali.h"

// Every song gets an option set of its own in section "OpzioniBrano" of its per-song
// settings file the first time the window opens it, and keeps it afterwards.

// The built-in defaults with the per-song values laid over them: no mastering, stereo
// widening, the valve and the multiband bass on, the doubling of simultaneous notes, the
// piano levelling and the volume balance off, and no volume rule ("-").
TImpostazioniGlobali OpzioniBranoDefault();

// When the MIDI file exists and its per-song file has no option override yet, writes
// OpzioniBranoDefault with "Override" = 1 (making the song folder). A file that cannot be
// written throws std::runtime_error.
void ImpostaOpzioniBranoDefault(const std::string& Midi);
