#pragma once
#include <string>

// The expression corrector: makes each melodic channel of a song play the way its instrument
// family is played (repeated notes, note lengths and legato, vibrato and expression, guitar
// bends and figures, bass lines, wind phrasing, pad glides), as the group letters of
// GruppiCorrezione allow. Writes "fiati_<ms>_<n>.mid" in the temporary folder and returns
// true only when that file is complete; nomeUscita is empty otherwise. wheelSfz chooses the
// guitar pitch-wheel variant meant for SFZ banks. The run's report lines are appended to
// ChiusureFiatiRapporto in one piece.
bool CorreggiEspressioneFiati(const std::string& nomeIngresso, std::string& nomeUscita, bool wheelSfz);
