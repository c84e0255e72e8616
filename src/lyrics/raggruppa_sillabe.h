#pragma once
#include <cstdint>

#include "lyrics/mlive.h"

// Syllable-by-syllable lyrics without line marks: the syllables are joined into words and
// a line starts after every pause of two and a half beats or more; a line longer than 46
// characters is cut, again and again, after the word with the longest pause that leaves at
// least 12 characters on each side (on equal pauses nearest the middle, then the earliest).
// Every line start but the first gets a "/" in front of its first syllable. Nothing changes
// with fewer than 8 words or a division of 0.
void RaggruppaSillabeInRighe(TSillabeMLive& sillabe, uint16_t divisione);
