#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "midi/evento_midi.h"

// A file-to-file MIDI pass reads a whole file, changes it in memory and writes a new file
// in the temporary folder; it reports success only when that file is complete and never
// leaves a partial file behind.

// Writes the bytes to nomeUscita completely, or deletes what was written and returns false.
bool ScriviUscitaPasso(const std::string& nomeUscita, const std::vector<uint8_t>& contenuto);

// Runs costruisci to fill the output bytes; on true writes them under
// NomeFileTempUnico(prefisso, ".mid") and hands that name back in nomeUscita. A false result
// or an exception of costruisci gives false with no file.
bool EseguiPassoMidi(const std::string& prefisso, std::string& nomeUscita,
                     const std::function<bool(std::vector<uint8_t>&)>& costruisci);

// A file read track by track: the 14-byte header chunk, written back unchanged, and one list
// per "MTrk" chunk in file order.
struct TFileMidiTracce {
    std::array<uint8_t, 14> Intestazione{};
    std::vector<TArrayEventi> Tracce;
};

// How a chunk whose declared length runs past the end of the file is taken.
enum class TChunkOltreFine { cfTaglia, cfErrore };

// Reads the header and the track chunks that the header counts. A short chunk header or a
// chunk of another type ends the reading. False for a missing file, a header other than
// "MThd", or (with cfErrore) a chunk running past the end.
bool LeggiFileMidiTracce(const std::string& nomeFile, TFileMidiTracce& file,
                         TChunkOltreFine oltreFine = TChunkOltreFine::cfTaglia);

// The header followed by every track written with ScriviTraccia in its own chunk.
std::vector<uint8_t> ScriviFileMidiTracce(TFileMidiTracce& file);
