#pragma once
#include "platform/processo.h"

// The start options of a synthesizer that writes a file and plays nothing (fluidsynth -F,
// sfizz_render): output as the caller sets it, and an environment that spares each start
// what only live playback needs. fluidsynth starts SDL's audio at launch even when it only
// writes a file, and SDL looks for the sound servers and devices first (some tens of ms per
// start); its dummy driver skips that. Its OpenMP team is held to one thread: these
// renderers run one per processor side by side, and an idle team spins on the processors the
// others need. The samples written are the same.
platform::OpzioniProcesso OpzioniRenderSuFile(platform::OpzioniProcesso opzioni = {});
