#pragma once
#include "midi/correttore_tipi.h"

// The song facts a run needs once its tracks, division and group letters are in place: the
// tempo map, the first program of each channel (program 45 turned into 46 on melodic
// channels, in the events too), the drum flags and the profiles.
void RilevaFattiCanzone(TCorsaCorrettore& corsa);
