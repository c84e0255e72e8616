#pragma once
#include <cstdint>
#include <string>

#include "lyrics/melodia.h"
#include "lyrics/righe_testo.h"
#include "lyrics/tempi_testi.h"

// A guide channel is a 0-based MIDI channel other than the drums (index 9).
bool CanaleGuidaValido(int32_t canale);

// The times of the note-ons (velocity above 0) of the channel, in event order; empty for a
// channel that is not a valid guide.
TAttacchiMelodia AttacchiMelodia(const TArrayEventi& eventi, int32_t canaleGuida, const TMappaTempiTesti& tempi);

// Moves every sung line made of one piece onto its first note (AttaccoFraseMelodia, limited
// to 3001 ms or the next line's start) and returns the alignment log, every line ended by LF:
// the guide line, then "Riga n: old -> new ms (ritardo d ms)" per line examined.
std::string AllineaRigheMelodia(TRighe& righe, const TAttacchiMelodia& attacchi, int32_t canaleGuida);
