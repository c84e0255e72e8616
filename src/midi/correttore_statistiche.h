#pragma once
#include <string>
#include <vector>

#include "midi/correttore_tipi.h"

// Counts of CC11, CC1, pitch bends and notes per channel over all tracks, with their
// velocity, CC11 and duration sums.
void StatisticheEspressione(const std::vector<TArrayEventi>& tracce, TStatisticheCanali& statistiche);

// The report of a run: one "correzioni MIDI" line per channel (not 9) whose counts changed,
// then the guitar wheel state line with the given wheel selection.
std::string RigheRapportoCorrezioni(const TCorsaCorrettore& corsa, const TStatisticheCanali& prima,
                                    const TStatisticheCanali& dopo, const TCanaliPasso& wheel);
