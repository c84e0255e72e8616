#pragma once
#include <cstdint>
#include <string>

// Copies of an SFZ bank that sound in another register (semitones) or slightly detuned
// (cents) while every MIDI key still selects the same regions: each region's transpose= or
// tune= is set to its inherited value plus the shift. The copies live in the private
// temporary folder as "zor_registro_<md5>.sfz", named after the source, its text and the
// shift, so the same request reuses the same file; they are written under a unique name and
// renamed into place, so threads may prepare them at once. A register copy begins with
// "// ZOR_REGISTRO_V1", "// source=<source path>" and "// offset=<semitones>".
//
// On success variante is the copy and messaggio "registro audio <n> semitoni, <regions>
// regioni, mappatura MIDI conservata". On a refusal variante is the bank given and messaggio
// says why (in Italian, possibly empty), so the caller can always render with variante.

// A register copy shifted by semitoni (-48..48). A shift of 0 returns the bank itself.
bool PreparaRegistroSfz(const std::string& sfz, int32_t semitoni, std::string& variante, std::string& messaggio);

// A tune copy shifted by cent (-35..35), without the header lines. A shift of 0 returns the
// bank itself.
bool PreparaTuneSfz(const std::string& sfz, int32_t cent, std::string& variante, std::string& messaggio);

// The source bank and the semitones behind a register copy named on a render's command line.
// False, with the path given and 0, for any other file; false also when the header is there
// but its offset is no integer or its source no longer exists.
bool SorgenteRegistroSfz(const std::string& sfz, std::string& sorgente, int32_t& offset);
