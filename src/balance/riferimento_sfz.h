#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "services/log_diagnosi.h"
#include "balance/controlli_bilanciamento.h"
#include "balance/profilo_loudness.h"

// The absolute level reference of an SFZ render (engine 2): the drums and the bass, each
// compared with the level their notes are written at, fix one reference for the song; every
// channel whose written level is credible is brought to a target derived from it, the other
// bank calibration gains are capped at the drum median, and the gains are applied to the
// stems before the role balancing. GUI thread only.

// The drum profile that rule Q and its after-check take as 100 %, fixed before any cut of the
// mix can lower the drums; empty when none was fixed. Cleared at the start of every balancing
// run.
extern TProfiloLoudness RiferimentoBatteriaFisso;
// True once the calibration gains have been applied to the stems in this balancing run.
extern bool CalibrazioneSfzApplicata;

// Empties RiferimentoBatteriaFisso and clears CalibrazioneSfzApplicata.
void AzzeraRiferimentoSfz();

// The bank calibration gains of a job's stems: one dB value per stem, 0 where none applies.
using TCalibrazioneSfzCanali =
    std::function<std::vector<double>(const std::vector<std::string>& stem, const TTestiGriglia* griglia)>;
// Who computes them; while none is installed every stem gets 0 dB.
extern TCalibrazioneSfzCanali CalibrazioneSfzCanali;

// The written level of every MIDI channel in dB (0 dB = velocity, CC7 and CC11 all at 127):
// the median over the channel's notes, credible with at least 8 notes and a level above
// -65 dB. A missing or unreadable MIDI leaves every channel at 0, not credible.
void LivelloNominaleCanali(const std::string& midi, std::array<double, 16>& livelli, std::array<bool, 16>& credibili);

// The median of the profile's valid windows (a number above -65) and their number; NaN when
// there are none.
double MedianaProfiloValido(const TProfiloLoudness& profilo, int32_t& conteggio);

// Sorts the values ascending in place and returns the one at index n / 2; NaN for none.
double MedianaValori(std::vector<double>& valori);

// The SFZ level reference of engine 2, run before the role balancing when rule Q is on.
// Nothing without a window (Motore -1), on another engine or for no stems; one log line when
// the song's CalibraLivelliSfz option is off. Throws std::runtime_error "Avvio calibrazione SFZ
// non riuscito" when a gain process cannot be started (no stem replaced), and passes on the
// errors of waiting for them.
void RiferimentoLivelliSfz(const std::vector<std::string>& stem, const std::string& midi,
                           const TControlliBilanciamento& controlli);
