#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "balance/controlli_bilanciamento.h"
#include "balance/profilo_loudness.h"

// The channel level balancing of the rendered stems of one song: manual references, loudness,
// dip recovery, levels at 100 % user volume, contextual mix of bass and drums, role gain
// curves, effect channels, every gain applied at once by ffmpeg, cymbal control and part
// recovery. It leaves what it decided in the last-balance store, which the preview cache and
// the corrected-MIDI export read. GUI thread only.

// The last decision, per MIDI channel 0..15.
struct TUltimoBilancia {
    bool UltimoBilanciaValido = false;  // the values below describe a finished decision
    std::string UltimoBilanciaMidi;     // the song they belong to
    std::array<double, 16> UltimoBilanciaDb{};  // static gain in dB
    std::array<TProfiloLoudness, 16> UltimiInviluppiRuoli{};  // role curve in dB, without the static gain
};

// The one process-wide store.
extern TUltimoBilancia UltimoBilancia;

// Balances the stems in place. Soglia only enters the median's log line. An empty midi
// switches off the manual references, the role curves, the arrangement modes and the store.
// A cancel seen before the gains are applied or while they run leaves every stem as it was;
// one seen later stops the run where it is; either way the store is left invalid. Throws
// when a gain cannot be applied (the stems already replaced stay replaced) and passes on the
// exceptions of the measurement and of the recoveries; every exception leaves the store
// invalid.
void BilanciamentoCanali(const std::vector<std::string>& stem, double soglia, const TControlliBilanciamento& controlli,
                         const std::string& midi);

// True when the grid has more than 11 rows and more than 1 column, the SFZ engine (2) is
// selected and channel 10's bank cell, trimmed, ends in ".sfz" in any case.
bool BatteriaSfzMotore2(const TTestiGriglia* griglia, int32_t motore);
