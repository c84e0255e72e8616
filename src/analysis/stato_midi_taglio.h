#pragma once
#include "midi/testo_rapporto.h"

// The state the timing and cut module shares with the jobs.
struct TStatoMidiTaglio {
    // The report line of the last wide-bend neutralisation that wrote its file; the
    // per-channel preview job moves it into the song's diagnostic log after each isolation.
    TTestoRapporto UltimoBendNeutralizzato;
};

// The one process-wide state of the module.
extern TStatoMidiTaglio StatoMidiTaglio;

// Back to the value the program starts with: the report empty.
void ReimpostaStatoMidiTaglio();
