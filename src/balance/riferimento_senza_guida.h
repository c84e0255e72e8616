#pragma once
#include <atomic>
#include <string>
#include <vector>

// The accompaniment reference of the final mix: after a whole-song fluidsynth render that
// ended well, the same command once more on a copy of the MIDI with the guide channel's notes
// silenced. On success the mixer's MixerWavPrincipale is the whole-song WAV (the argument
// after "-F") and MixerWavRiferimento the new temporary WAV. The previous reference is always
// dropped first; nothing is made without a guide, with a guide that has no notes, on a cancel
// or without "-F" followed by the output (the MIDI is the last argument). Throws
// std::runtime_error "Impossibile preparare il riferimento senza guida" or "Rendering del
// riferimento senza guida fallito".
// GUI thread only (it pumps the UI while the render runs).
void RenderRiferimentoSenzaGuida(const std::string& eseguibile, const std::vector<std::string>& argomenti,
                                 const std::atomic<bool>* annulla);
