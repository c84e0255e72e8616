#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The volume-rule letters that suit a song, judged from its MIDI file alone: which families
// play, how many notes they have and when they first enter. The song proposals of the
// Brevinto window show the letters with one Italian explanation line each and read the
// guitar count left in StatoRegoleVolume.UltimoNumChitarre. GUI thread only.

// Letters := the base set "RQWYSHTBPFGC" plus the letters the song calls for, and righe (when
// given) := the explanation lines; UltimoNumChitarre := the guitar channels counted. Bit c of
// mascheraMuti leaves channel c out (the channels muted in the grid). False, with empty
// letters and righe untouched, when the file cannot be read, has no events or has no melodic
// channel with at least 10 notes.
bool ProponiRegoleVolumeMidi(const std::string& nomeFile, std::string& lettere, std::vector<std::string>* righe,
                             uint16_t mascheraMuti);
