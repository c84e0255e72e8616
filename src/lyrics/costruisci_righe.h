#pragma once
#include "lyrics/mlive.h"
#include "lyrics/righe_testo.h"
#include "lyrics/tempi_testi.h"

// Subtitle lines from the timed syllables: a text beginning with "/" or "\" starts a new
// line (the mark is dropped), a CR or LF inside a text ends one. Every piece is decoded with
// TestoUtf8 and timed at its syllable's tick; pieces of blanks only are added to the text of
// the piece before them. Lines left empty are dropped.
TRighe CostruisciRighe(const TSillabeMLive& sillabe, const TMappaTempiTesti& tempi);
