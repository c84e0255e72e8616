#pragma once
#include <string>

// Colours a whole mix (a 32-bit float mono or stereo WAV of at least 8000 Hz) and writes
// FileUscita as a 32-bit float copy of the same shape:
//  - Valvola: even-harmonic tube saturation of the band below 5 kHz, added in parallel to
//    the dry signal;
//  - BassiMulti: the band below 120 Hz compressed 3:1 above -24 dB and added back, with its
//    saturation harmonics above 150 Hz.
// The mix is brought to a peak of 0.8 before and scaled back after, so the colour does not
// depend on the mix's level. Two streaming passes, constant memory. False with the reason in
// Messaggio ("nessun effetto richiesto", "WAV troppo corto", "non e' un WAV", "WAV senza
// dati", "formato WAV non supportato (serve float 32 bit)", "mix silenzioso", "file di
// uscita uguale al file di ingresso" or the read or write error); a false result leaves no
// FileUscita.
bool ApplicaValvolaBassiWav(const std::string& FileIngresso, const std::string& FileUscita, bool Valvola,
                            bool BassiMulti, std::string& Messaggio);
