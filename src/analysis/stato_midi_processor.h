#pragma once
#include "midi/testo_rapporto.h"

// The switch and the report text that the per-channel preparation shares with the settings
// loader and the render jobs.
struct TStatoMidiProcessor {
    // Choir programs 52-54 become string ensemble 48 in the modified copy of a channel; set by
    // the settings loader from the song option "TrasformaCoriInArchi".
    bool CoriInArchi = false;
    // One sentence per channel whose velocity-1 chorus notes were restored; the render jobs
    // move it into the song's log. Guarded: channels are prepared on worker threads too.
    TTestoRapporto RecuperoCoriRapporto;
};

// The one process-wide state of the module.
extern TStatoMidiProcessor StatoMidiProcessor;

// Back to the values the program starts with: choirs kept, report empty.
void ReimpostaStatoMidiProcessor();
