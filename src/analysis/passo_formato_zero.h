#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "midi/evento_midi.h"

// What the passes that read a whole song as one list and write it back as a single track
// share: their refusals and their output.

// The source exists, and the destination is named and not taken by a file.
bool PercorsiPassoUsabili(const std::string& origine, const std::string& destinazione);

// The first 14 bytes of the file; false when it is shorter or cannot be read.
bool LeggiIntestazioneMidi(const std::string& nomeFile, std::array<uint8_t, 14>& intestazione);

// A header whose length field is 6, of format 0 or 1 and with a metrical division.
bool IntestazioneFormatoSemplice(const std::array<uint8_t, 14>& intestazione);

// Writes the events (end-of-track events left out) and one end of track at fine as a
// format-0 file of one track with the given header otherwise unchanged. True when the whole
// file stands under the destination name.
bool ScriviFormatoZero(const std::string& destinazione, const std::array<uint8_t, 14>& intestazione, TArrayEventi eventi,
                       int64_t fine);

// Events of a list as these passes classify them.
