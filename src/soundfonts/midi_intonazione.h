#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "midi/evento_midi.h"

// The MIDI files of the tuning checks: probe notes written as format-0 files, song files
// read only after their chunk layout proved sound, and the retuned copy of a renderer's MIDI
// that sends each corrected channel's fine tuning (RPN 1) before its notes.

// The payload of the sequencer-specific meta (FF 7F) that marks a retuned copy.
inline constexpr const char* MarcatoreTune = "ZOR_TUNE_V1";

// One integer per MIDI channel 0..15: cents of correction, or the ends of a pitch band.
using TTuneCanali = std::array<int32_t, 16>;

// Drops every end of track, appends one at the largest tick (the dropped ones counted) and
// writes a format-0 file with one track. Throws std::runtime_error when the file cannot be
// written.
void ScriviMidiFormato0(const std::string& nomeFile, uint16_t divisione, TArrayEventi& eventi);

// Reads the file only when its header (format 0 or 1, a metrical division, tracks) and every
// announced "MTrk" chunk header and length fit the file; false, with no events, otherwise.
bool LeggiMidiSicuro(const std::string& nomeFile, uint16_t& divisione, TArrayEventi& eventi);

// The marker meta of a retuned copy.
bool EventoMarcatoreTune(const TEventoMidi& evento);

// Writes the retuned copy of sorgente to destinazione: before a note-on of a corrected channel
// (not 9) its fine tuning (the correction inside the band basso..alto, 0 outside it), then
// the song's own RPN/NRPN selection restored. False, writing nothing, for an unreadable or
// already marked source, or when no message had to be sent.
bool ApplicaTuneMidi(const std::string& sorgente, const std::string& destinazione, const TTuneCanali& correzioni,
                     const TTuneCanali& basso, const TTuneCanali& alto);

// The 14-bit RPN 1 value of a fine tuning in cents: round(cent x 8192 / 100) + 8192.
int32_t ValoreFineTuning(int32_t cent);
