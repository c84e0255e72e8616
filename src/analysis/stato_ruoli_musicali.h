#pragma once
#include "midi/testo_rapporto.h"

// The switches and the report text that the echo and phrasing passes of the role module share
// with the per-channel isolation and the preview job.
struct TStatoRuoliMusicali {
    // Gates of the echo merge, the end vibrato and the phrase endings; on from the start.
    bool FondiEcoAttivo = true;
    bool VibratoFinaliAttivo = true;
    bool FineFraseAttivo = true;
    // The line of the last phrase-ending pass that wrote its file, emptied by every call of
    // that pass; the per-channel preview job moves it into the song's log after each
    // isolation. Guarded: channels are isolated on worker threads too.
    TTestoRapporto UltimoFineFrase;
};

// The one process-wide state of the module.
extern TStatoRuoliMusicali StatoRuoliMusicali;

// Back to the values the program starts with: every switch on, the report empty.
void ReimpostaStatoRuoliMusicali();
