#pragma once
#include <cstdint>
#include <string>

// Three single-purpose passes of the corrected-MIDI save of the audio-to-MIDI tool. Each
// reads nomeIngresso track by track and writes a new temporary file named in nomeUscita.

// Sets every controller 91 to livello (limited to 0-127) and gives every channel that plays
// notes without one a controller 91 at tick 0. Writes its output even when nothing changed.
bool ApplicaMandataRiverberoMidi(const std::string& nomeIngresso, int32_t livello, std::string& nomeUscita);

// Fills jumps of channel volume (7) and expression (11) up to three beats apart with
// intermediate values. False without a file when no jump needed filling.
bool SmussaVolumiMidi(const std::string& nomeIngresso, std::string& nomeUscita);

// Compresses piano velocities above 100. False without a file when none was softened.
bool AmmorbidisciAccentiPianoforte(const std::string& nomeIngresso, std::string& nomeUscita);
