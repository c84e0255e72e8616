#pragma once
#include <cstdint>
#include <string>

// Synthetic guitar fret noises (program 120) where a guitarist's hand would squeak: explicit
// slides, melodic position shifts and parallel chord changes of one guitar part, the
// steel-string one first.

// Writes either the noise part alone (with the song's tempo, time and key signatures) or the
// song with the noise part on its lowest free channel. canaliEsclusi bit c keeps channel c out
// of the analysis. 1 = written, with the counts per kind in testo; 0 = nothing to write
// ("full", "no_slide_or_position_change"); -1 = error ("exists", "read", "format"). A failed
// write throws.
int32_t AggiungiRumoriCorde(const std::string& origine, const std::string& destinazione, int32_t& canaleRumori,
                            int32_t& rumori, std::string& testo, bool soloRumori, uint16_t canaliEsclusi);
