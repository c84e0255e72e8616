#pragma once
#include <cstdint>

#include "lyrics/mlive.h"

// Gives lyrics without line marks their lines, by their shape. Lyrics with "/", "\", CR or LF
// in their texts keep their own lines. Phrase lyrics (at least 4 texts, half of them or more
// with a space) become one line per phrase: without a guide channel each phrase is spread
// over its words across 85 % of the time to the next phrase (at most 6 beats); with one,
// each phrase stays whole for the melody snap. Syllable lyrics (at least 20 texts, fewer
// than a quarter with a space) are grouped into lines (RaggruppaSillabeInRighe). Texts that
// are empty or begin with "@" are left as they are.
void AdattaFormaTesti(TSillabeMLive& sillabe, uint16_t divisione, bool guidaValida);
