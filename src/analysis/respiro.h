#pragma once
#include <cstdint>
#include <string>

// Breath phrasing for winds: on every clean monophonic brass, reed and flute line, notes with
// short gaps are joined into legato, longer notes get an expression swell, and pitch-bend
// curves scoop into the note, fall off at its end and add a slow, irregular vibrato. The
// randomness is seeded from a name, so a song sounds the same on every render.

// Wind class 1-5 of a General MIDI program (brass, saxophones, double reeds, clarinet,
// flutes); 0 for every other program.
int32_t ClasseFiato(int32_t programma);

// Seeds the generator with k x 7919 plus a 31-bit hash of the file-name part of the seed name.
void SemeRespiro(const std::string& nomeSeme, int32_t k);

// Writes the phrased file ("zor_breath_"); false when nothing changed or the file is unreadable.
bool GeneraRespiroMidi(const std::string& origine, const std::string& nomeSeme, std::string& nuovoNome);

// The phrased file, capped by the peak limiter of the wind family when that succeeds.
bool RespiroFiatiMidi(const std::string& origine, const std::string& nomeSeme, std::string& nuovoNome);

// RespiroFiatiMidi on an existing working file; on success the old file is deleted and the
// name becomes the new one.
bool ApplicaRespiroSuTemp(std::string& nomeLavoro, const std::string& nomeSeme);
