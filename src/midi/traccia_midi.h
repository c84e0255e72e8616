#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "midi/evento_midi.h"

// Variable-length quantities of the Standard MIDI File format. LeggiVLQ advances pos and
// returns false when the data ends inside the quantity; a quantity of any length is read
// and keeps its low 32 bits. ScriviVLQ writes 1 to 4 bytes, above 0x0FFFFFFF as 0x0FFFFFFF.
bool LeggiVLQ(std::span<const uint8_t> dati, size_t& pos, uint32_t& valore);
void ScriviVLQ(std::vector<uint8_t>& uscita, uint32_t valore);

// Parses one track body (the bytes after the chunk header). Never fails on bad data: the
// events before a cut or a malformed event are kept.
bool LeggiTraccia(std::span<const uint8_t> corpo, TArrayEventi& lista);

// Sorts the caller's list, moves its last end-of-track event to the end and appends the
// track body (no chunk header) to uscita.
void ScriviTraccia(std::vector<uint8_t>& uscita, TArrayEventi& lista);

// Appends a whole "MTrk" chunk for the list (header, length, body).
void ScriviChunkTraccia(std::vector<uint8_t>& uscita, TArrayEventi& lista);

// Reads every track of a file into one merged, unsorted list with Ordine = track x 1,000,000 +
// index. False for a missing file, a short or foreign header, or a read error.
bool LeggiTutteTracceMidi(const std::string& nomeFile, uint16_t& divisione, TArrayEventi& lista);
// The same list already sorted, as OrdinaEventi would leave it, read without a second list.
bool LeggiTutteTracceMidiOrdinate(const std::string& nomeFile, uint16_t& divisione, TArrayEventi& lista);

void OrdinaEventi(TArrayEventi& lista);
void RiscalaTickEventi(TArrayEventi& lista, uint16_t divisioneOrigine, uint16_t divisioneDestinazione);
TArrayEventi FondiEventiMidi(const TArrayEventi& prima, const TArrayEventi& seconda);
