#pragma once
#include <string>

#include "styles/arrangiamento_rock.h"

// The rock-blues timbre dialog: one drop-down list per channel that plays notes (channel 10
// aside) and the two drum switches. True when confirmed and every chosen program exists in
// the song's global SF2 (bank 128 for the drums, 0 otherwise).
bool ScegliTimbriRock(const std::string& sorgente, const std::string& soundFont, TProgrammiRock& programmi,
                      bool& batteriaAsciutta, bool& equilibraCassaRullante);
