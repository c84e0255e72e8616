#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "soundfonts/sonde_anticipate.h"

// The tuning check of one render before it starts: probe notes of every melodic channel of
// the renderer's MIDI through its own program and bank; a bank off by a stable amount, once
// new probes verified the correction within 3 cents, renders through a retuned copy of the
// MIDI (fluidsynth: fine tuning before the notes, the file replaced in place) or a tuned
// variant of the bank (sfizz_render: the argument after "--sfz" replaced). The command stays
// unstarted; everything else of it stays the caller's. Runs on the GUI thread or a tuning
// worker; file replacement failures raise std::runtime_error with the texts of the log.
void ControllaIntonazioneRender(const std::string& eseguibile, std::vector<std::string>& argomenti,
                                const std::string& ffmpeg, int32_t registro);

// The plain probes that the check of a fluidsynth render of this MIDI with this SF2 bank asks
// for first, in its order; empty when the check would not run on it. Measured ahead (see
// AnticipaSondeBrano), they spare the check its renders.
std::vector<TRichiestaSonda> SondeControlloSf2(const std::string& eseguibile, const std::string& banco,
                                               const std::string& midi, const std::string& ffmpeg);
