#pragma once
#include <functional>
#include <string>
#include <vector>

#include "midi/passo_midi.h"

// Reading and writing for the correction passes that take a file track by track and must
// find every track the header counts.

// Reads the header and exactly as many chunks as it declares, whatever their type, each
// parsed into its own list. False for a missing file, a header other than "MThd", a short
// chunk header, or (with cfErrore) a chunk running past the end of the file.
bool LeggiTracceDichiarate(const std::string& nomeFile, TFileMidiTracce& file, TChunkOltreFine oltreFine);

// Whether LeggiTracceDichiarate with cfErrore would succeed, without parsing the tracks.
bool TracceDichiarateIntere(const std::string& nomeFile);

// Why the file cannot be used as a song, in the interface language; "" when it can: its
// bytes can be read, it starts with the 14-byte "MThd" header and it holds a chunk header
// for every track the header declares (a last chunk cut short still plays what it has).
std::string MotivoMidiIlleggibile(const std::string& nomeFile);

// The header followed by every track in its own chunk, yielding to the UI between tracks.
std::vector<uint8_t> ScriviTracceConCede(TFileMidiTracce& file);

// The common body of a track-by-track pass: read, let modifica change the lists, and when
// it reports a change give back the bytes to write. False (nothing to write) otherwise.
bool ModificaTracce(const std::string& nomeIngresso, TChunkOltreFine oltreFine,
                    const std::function<bool(TFileMidiTracce&)>& modifica, std::vector<uint8_t>& uscita);
