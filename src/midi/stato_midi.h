#pragma once
#include <cstdint>
#include <string>

#include "midi/testo_rapporto.h"

// Switches, hooks and the report text that the MIDI correction engine shares with the
// settings loader, the render and export jobs and the role map. The UI yield hook and its
// per-thread switch live with CedeUI (platform/cede_ui.h: HookCedeUI, CedeUIDisabilitata).

// Asks whether a channel leads the song at a time in seconds; installed by the job that
// opens a song's diagnostic log (the role map's answer), nil before that.
using TConsentiIntenzioneFiati = bool (*)(int32_t Canale, double Secondi);

inline constexpr const char* kGruppiCorrezioneIniziali = "FAVMBCPRG";

struct TStatoMidiCorrector {
    // Correction-group letters: F winds and synth leads, A strings, V choirs, M accordion
    // and harmonica, B basses, C guitars, P pads, R repeated-note repair, G groove, X and Z
    // optional passes. Written by the settings loader on the GUI thread before a job starts.
    std::string GruppiCorrezione = kGruppiCorrezioneIniziali;
    // 0-based channels of the muted guide melodies, -1 when none.
    int32_t GuidaMutata = -1;
    int32_t GuidaMutata2 = -1;
    // Kick-drum velocity factor, set by the jobs before each channel's preparation.
    double RinforzoCassaSfz = 1.0;
    // What the passes have to say; the jobs move it into the song's diagnostic log.
    TTestoRapporto ChiusureFiatiRapporto;
    TConsentiIntenzioneFiati HookIntenzioneFiati = nullptr;
};

// The one process-wide state of the engine.
extern TStatoMidiCorrector StatoMidiCorrector;

// Back to the values the program starts with: switches at their defaults, report empty,
// hook removed.
void ReimpostaStatoMidiCorrector();
