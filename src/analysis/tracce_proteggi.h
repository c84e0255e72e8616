#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "midi/passo_midi.h"

// A MIDI file in memory as one event list per track, in file order. Events keep the index
// within their track as order key; events added by the voice-protection passes use -1 so
// that they come first among the events of their tick.
using TTracceMidi = std::vector<TArrayEventi>;

// Reads every announced track. Refuses (false) a short or foreign header, a time-code or
// zero division, and a track whose chunk header is missing; a track longer than the file is
// read up to its end. divisione is 480 until the header has been read.
bool LeggiTracceProteggi(const std::string& nomeFile, TTracceMidi& tracce, int32_t& divisione);

// The same track reading for passes that keep the header in memory and write it back as it
// was: the 14 header bytes must be there and begin with "MThd"; the division is not looked at.
bool LeggiFileTracceProteggi(const std::string& nomeFile, TFileMidiTracce& file);

// Writes the tracks as a new temporary file (prefisso + unique part + ".mid"): the 14
// header bytes of the input file read again unchanged, then one chunk per track. The
// tracks are sorted in place for writing. False, with no file, when the input header
// cannot be read again or the file cannot be written.
bool ScriviUscitaProteggi(const std::string& nomeIngresso, const std::string& prefisso, TTracceMidi& tracce,
                          std::string& nomeUscita);
