#pragma once
// Shared by the files of rule Q.
#include <cstdint>

#include "balance/profilo_loudness.h"

// A level that counts for rule Q: finite and above -65 LUFS.
bool FinestraValidaQ(double valore);

// A plucked guitar gets one steady cut per phrase instead of the windowed gains: the median
// of the phrase's cuts, lowered further for a phrase that stands more than 1.5 dB above the
// typical level of the guitar's long phrases. A phrase runs across up to 10 invalid windows
// and is split at the intro end. Returns the phrases lowered that way.
int32_t TagliPerFraseChitarra(const TProfiloLoudness& profilo, int32_t fineIntro, TProfiloLoudness& curva);
