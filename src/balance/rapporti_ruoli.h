#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "balance/ruoli_mappa.h"

// Two read-only diagnostic reports on the rendered stems of a song: the role of every channel
// in every 100 ms window with its level against the drums, the active accompaniment and the
// group of soloists and the rules worth evaluating; and the same condensed into contiguous
// role intervals. They change nothing in the audio or the MIDI. Tab-separated, "." decimals,
// "NA" for a missing level or ratio; the whole file written at once, replacing an old one.

// One row per stem and window of the current song's map (ImpostaSorgenteRuoli). Nothing when
// the name is empty or the map cannot be built; a file that cannot be written throws
// std::system_error.
void SalvaDiagnosiBaseRuoli(const std::string& nomeFile, const std::vector<std::string>& stem,
                            const TInviluppiRuoli& profili, int32_t canaleGuida);

// The intervals of a base diagnosis file: consecutive active windows of one channel with the
// same role and flags, 100 ms fragments left out. Nothing when a name is empty or the base
// file is missing; a file that cannot be written throws std::system_error.
void SalvaRapportoRuoliDiagnostico(const std::string& nomeFile, const std::string& fileDiagnosiBase);
