#pragma once
#include <cstdint>
#include <string>

// Removes every pitch bend of a channel that declares a bend range wider than 4 semitones
// and plays mostly below middle C. True only when the destination was written and at least
// one bend was removed; then StatoMidiTaglio.UltimoBendNeutralizzato holds the report line.
// The drum channel (9) and channels outside 0-15 are never touched.
bool NeutralizzaBendLarghiMidi(const std::string& origine, const std::string& destinazione, int32_t canale);
