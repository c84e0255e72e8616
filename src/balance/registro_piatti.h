#pragma once
#include <string>
#include <vector>

// The registered render of the drum channel, which the contextual cymbal control renders
// again split by instrument class. One at a time; GUI thread only.

struct TRenderPiatti {
    std::string MidiCopia;  // private copy of the drum MIDI; "" means nothing is registered
    std::string Wav;        // the stem the registered render wrote
    std::string Eseguibile;
    std::vector<std::string> Parametri;  // the command's arguments, the MIDI replaced by MidiCopia
};

// Registers the drum render that just ended: forgets the previous one, then keeps a copy of
// the MIDI and the command. Nothing is registered without an executable, without "-F" among
// the arguments, without an argument equal to midi (letter case aside) or when the MIDI is
// missing or cannot be copied.
void RegistraRenderPiatti(const std::string& eseguibile, const std::vector<std::string>& argomenti,
                          const std::string& midi, const std::string& wav);

// Deletes the MIDI copy and empties the registration; class renders started ahead for it are
// stopped and their files deleted.
void PulisciRenderPiatti();

// The current registration (MidiCopia empty when none).
const TRenderPiatti& RenderPiattiRegistrato();
