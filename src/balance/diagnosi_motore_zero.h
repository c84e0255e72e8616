#pragma once
#include <string>
#include <vector>

// The read-only reports on engine 0's part stems before they are balanced, written beside
// the song's diagnostic log: "<base>_diagnosi_base.tsv" with its byte copy
// "<base>_diagnosi_base_motore0.tsv", "<base>_picchi_sostenuti_motore0.tsv" and
// "<base>_bilanciamento_ruoli.tsv". All four are removed first, so a report of an earlier
// run is never taken for this one's; inside an open run (TCorsaDiagnosi) that happens when
// the run succeeds, and a failed run leaves the earlier ones. Nothing without an open log, a
// song or a stem. Never throws: every failure is logged. GUI thread only.
void DiagnosiMotoreZero(const std::vector<std::string>& stem, const std::string& midi);
