#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "balance/profilo_loudness.h"

// Static gains of the rhythm section (bass and drum stems) from how far each stands above or
// below the other parts sounding at the same moment, window by window. Per-channel lists
// share one index: the profiles (momentary loudness in dB), the programs (GM program 0..127,
// 128 for drums, -1 for none) and the inclusion flags.

// The per-channel lists one decision reads; they may differ in length.
struct TCanaliMix {
    const TProfiliLoudness& Profili;
    const std::vector<int32_t>& Programmi;
    const std::vector<bool>& Inclusi;
};

// Programs 32..39 (the GM basses) and 128 (drums).
bool CanaleRitmicoMix(int32_t programma);

// The correction in dB of the channel against every other included channel: a cut of at most
// 12 dB when it stands above its target (-10 dB against the ensemble's power sum) in at least
// 60 % of the windows, a raise of at most 2 dB for a bass buried below -20 dB in at least
// 80 %, and for drums below their target a raise of at most aumentoMassimo (0 forbids it).
// rapporto gets the median difference against the ensemble (0 when nothing was decided),
// finestre the windows that had an ensemble of at least two parts. 0 with fewer than 30 such
// windows or when they cover less than half of the channel's active time.
double GuadagnoMixContestuale(int32_t canale, const TCanaliMix& canali, double aumentoMassimo, double& rapporto,
                              int32_t& finestre);

// The same decision with only the included non-rhythmic channels as the ensemble, each heard
// with the gain already decided for it (guadagni, dB; a channel beyond the list at 0 dB). 0,
// with rapporto and finestre 0, for a channel outside the lists or not rhythmic.
double GuadagnoRitmicoMix(int32_t canale, const TCanaliMix& canali, double aumentoMassimo,
                          const std::vector<double>& guadagni, double& rapporto, int32_t& finestre);

// The first whole number 0..127 that stands alone between a pair of parentheses in a channel
// description of the grid ("Basso (33)" gives 33), else -1.
int32_t ProgrammaDescrizioneCanale(const std::string& descrizione);
