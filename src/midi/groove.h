#pragma once
#include <string>

// Makes programmed parts sound played: only parts whose notes are mechanical (nearly all at
// one velocity, or for a drum sound nearly all at one spot of the thirty-second grid) get
// velocities shaped by bar position and drum sound, a four-bar swell, small random changes
// and small time offsets. Draws from the shared generator without seeding it, so callers
// seed it for reproducible output. Appends one line per reworked channel to
// StatoMidiCorrector.ChiusureFiatiRapporto. Writes its output (prefix "groove_", second
// naming form) whenever the input could be read.
bool ApplicaGroove(const std::string& nomeIngresso, std::string& nomeUscita);
