#pragma once
#include <string>

#include "balance/profilo_loudness.h"

// The two outside forms of a gain curve (one dB value per 100 ms window) and its median.

// The lowest and highest gain a stored curve may hold: every value the curve rules can
// produce, solos raised to +15 dB and the strings' cut below the common floor included.
inline constexpr double kMinGuadagnoCurva = -60.0;
inline constexpr double kMaxGuadagnoCurva = 15.0;
// 12 hours of windows.
inline constexpr size_t kMaxFinestreCurva = 432000;

// The element at index count / 2 of the sorted values (the upper middle one for an even
// count); 0 for an empty profile.
double MedianaInviluppo(const TProfiloLoudness& profilo);

// Writes the asendcmd script that makes the volume filter named "ruoli" follow the curve:
// per window whose gain differs from the window before (and for the first)
// "<time, 3 decimals> volume@ruoli volume <linear gain, 6 decimals>;" and a line feed,
// replacing any file of that name. False, writing nothing, for an empty curve; a file
// that cannot be written throws std::system_error.
bool ScriviComandiRuoli(const std::string& nomeFile, const TProfiloLoudness& curva);

// The ffmpeg filter that plays a script written by ScriviComandiRuoli, named by its bare file
// name: ffmpeg must run in the script's folder.
std::string FiltroComandiRuoli(const std::string& nomeFile);

// The values with two decimals joined by ";" ("0.00;-3.46;1.50"); "" for an empty curve.
std::string CodificaInviluppoRuoli(const TProfiloLoudness& curva);

// Reads a text of CodificaInviluppoRuoli: empty gives an empty curve; false, with an empty
// curve, for more than kMaxFinestreCurva items or an item that is not a finite number within
// kMinGuadagnoCurva..kMaxGuadagnoCurva.
bool DecodificaInviluppoRuoli(const std::string& testo, TProfiloLoudness& curva);
