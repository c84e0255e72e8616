#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "balance/profilo_loudness.h"
#include "balance/ruoli_mappa.h"

// The role gain curves: from the role map of the song and the measured loudness of every
// stem (one value per 100 ms window), one gain curve per stem in dB, on top of the stem's
// static gain. A chain of rules, each switched by its volume-rule letter, reshapes the curves
// in a fixed order: B, D, S, H, F, A, P, M, T, E, the solo mask, G, I, C, and last the long
// uncertain candidates back at 0 dB.

// What the caller hands one run. Lists are indexed by stem and may have different lengths:
// Programmi holds 0..127, 128 for the drum stem, -1 when unknown; Misurati whether the stem
// was measured; GuadagniStatici the static gain (dB) the caller already decided. CanaleGuida
// 0..15 or -1. Livellamento is the levelling switch as the caller hands it.
struct TIngressiRuoli {
    const std::vector<std::string>& Stem;
    const TProfiliLoudness& Profili;
    const std::vector<int32_t>& Programmi;
    const std::vector<bool>& Misurati;
    const std::vector<double>& GuadagniStatici;
    int32_t CanaleGuida = -1;
    bool Livellamento = false;
};

// Inviluppi gets one entry per stem (empty: no curve), Rapporto the run's report. False, with
// empty curves and report, when the role map of FileMidi cannot be prepared. Holds the role
// map's lock for the whole run.
bool CalcolaGuadagniRuoli(const TIngressiRuoli& Ingressi, const std::string& FileMidi, TInviluppiRuoli& Inviluppi,
                          std::string& Rapporto);

// The 0-based channel of a stem: the first k of 1..16 for which the lower-cased file name
// holds "_ch" + k + ".wav" gives k - 1; -1 for none.
int32_t CanaleDaStem(const std::string& percorso);

// The sustained 90th percentile of a dB series: of the running medians of 5 values, the one
// at index ceil((count - 1) x 0.9) in ascending order. 0 for an empty series, the median of
// the series below 5 values.
double P90Sostenuto(const TProfiloLoudness& valori);

// Strings, choirs and pads: 44, 48..54, 88..95.
bool EArchiPad(int32_t programma);
