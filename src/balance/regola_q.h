#pragma once
#include <string>
#include <vector>

#include "balance/profilo_loudness.h"
#include "balance/ruoli_mappa.h"

// Rule Q, the sustained-peak limiter of engines 1 and 2: every rendered part but the drums is
// kept at or below 110 % of the amplitude of the drums, window by window, under a ceiling that
// follows the drums where drums and parts rise together and sits lower in the intro. Only
// computes the curves (dB per 100 ms window, -30..0); applying them is the caller's. The
// ceiling is kept in StatoMappaRuoli.UltimoTettoPicchi for the after-Q check. GUI thread.

// True when at least one stem got a curve with a reduced window; the report is always set.
// Curves: one per stem, zeros as long as its profile (empty for an empty profile).
bool CalcolaLimitiPicchiAcustici(const std::vector<std::string>& stem, const TProfiliLoudness& profili,
                                 TInviluppiRuoli& curve, std::string& rapporto);

// The read-only TSV of the sustained peak of every MIDI phrase of every stem against the
// phrase median, with a suggested static cut. Writes the file or nothing (no map, empty
// names, any error).
void SalvaRapportoPicchiSostenuti(const std::string& percorsoRapporto, const std::string& percorsoMidi,
                                  const std::vector<std::string>& stem, const TProfiliLoudness& profili);

// The after-Q check: every channel's level in percent of the ceiling of the last
// CalcolaLimitiPicchiAcustici, before and after, with the stretches still above 112 %.
// Nothing without a path or a ceiling; errors are swallowed.
void SalvaVerificaPicchiDopo(const std::string& percorsoVerifica, const std::vector<std::string>& stem,
                             const TProfiliLoudness& prima, const TProfiliLoudness& dopo);
