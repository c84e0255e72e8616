#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "services/testi_griglia.h"

// The audio-rule proposals of the Brevinto window: from the MIDI file when a song is opened
// (and on demand), and from the levels measured by the last preview. Each proposal is shown
// in a modal dialog (dialoghi_proposte.h); an accepted one is written into the song's option
// set (section "OpzioniBrano" of its per-song settings file), the outcome into "Proposte"
// or "Proposte2" of the same file, so that a rejected proposal is not shown again unasked.
// GUI thread only. A settings file that cannot be read or written throws std::runtime_error.

// The window as the proposals read it when they start.
struct TFinestraProposte {
    bool Visibile = false;    // the Brevinto window exists and is shown
    std::string TestoMidi;    // f_midikar
    std::string PercorsoIni;  // the global settings file
    int32_t Motore = -1;      // RadioGroupMotore item index
    TTestiGriglia Griglia;    // sg_canaliConfig
    // Reloads the song's settings into the window after a proposal was answered.
    std::function<void()> CaricaConfigurazioneSidecar;
};

// The delayed-echo detection of the song on every used channel; report gets the detector's
// trimmed report (the shared report is emptied). True when there is a report.
bool RilevaEcoSfasato(const std::string& Midi, std::string& Report);

// Whether rule Z1 (held guitar notes) is proposed: the last MIDI rule proposal counted a
// guitar, and the SFZ engine is chosen or some channel row plays an ".sfz" bank.
bool ProponiZ1Chitarre(int32_t motore, const TTestiGriglia& griglia);

// The rule letters after accepting proposte on a song whose letters are attuali: the
// proposed ones followed by those of the song they lack, so that none is removed.
std::string UnisciRegoleProposte(const std::string& proposte, const std::string& attuali);

// The letters of globali, in their order, that brano lacks, leaving out "Z".
std::string FamiglieMancanti(const std::string& globali, const std::string& brano);

// The proposal from the MIDI file. Without forza nothing is shown for a song whose proposal
// was already answered or that already has rule letters of its own.
void ProponiRegoleBrano(bool Force, const TFinestraProposte& finestra);

// The proposal from the role report of the last preview (<base>_bilanciamento_ruoli.tsv in
// the folder of the diagnostic log). Interactive explains through a message why nothing is
// proposed and shows again a proposal that was rejected. True when rules were accepted and
// written (the caller then runs the preview again).
bool ProponiRegoleDaPreascolto(bool Interactive, const TFinestraProposte& finestra);
