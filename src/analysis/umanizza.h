#pragma once
#include <cstdint>
#include <string>

// The last MIDI step before a channel is rendered: from the modified single-channel file it
// makes the file the synthesizer plays, a new temporary "humanized_ch<channel>_" file owned by
// the caller. The drum channel first gets the drum passes. With humanisation off the result
// is then only copied; with it on, the groove (letter "G"), the removal of fret-noise notes,
// the expression corrector and the wind peak limits follow, and a final rewrite spreads the
// velocities of mechanically flat parts, smooths the level steps of pianos, sets pan and
// program, filters some controllers and bends, closes re-struck notes and adds the
// expression curves of the instrument family.
//
// The rewrite draws from the shared generator without seeding it: callers seed it first
// (SemeUmanizzazione). Every intermediate file is deleted whatever happens.
//
// pan: -100 (left) to 100 (right), -999 for none; programmaSostituto: 0-127, -1 for none;
// sogliaAntiMolla: the setting "SogliaAntiMollaPiano"; wheelSfz: the channel is rendered
// from an SFZ bank by the SFZ engine.
bool ApplicaUmanizzazioneMidi(const std::string& sorgente, std::string& umanizzato, int32_t canale, bool batteria,
                              int32_t programma, int32_t pan, int32_t programmaSostituto, bool umanizzazione,
                              bool antiMolla, int32_t sogliaAntiMolla, bool wheelSfz);

// Copies the whole file; false when the source does not exist. A failed read or write throws
// std::runtime_error, leaving no destination behind.
bool CopiaFile(const std::string& sorgente, const std::string& destinazione);

// The seed a channel of a song is humanised with: canale x 7919 + h, where h starts at 17
// and becomes (h x 31 + byte) and 0x7FFFFFFF for each byte of the song's file name without
// its folders. The jobs pass the main channel an echo copy repeats (CanaleEco), so that the
// copy is humanised exactly like its original.
uint32_t SemeUmanizzazione(const std::string& nomeBrano, int32_t canale);
