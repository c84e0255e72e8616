#pragma once
#include <array>
#include <cstdint>
#include <string>

// Notes of a channel that its SoundFont 2 preset cannot play (no sampled zone covers the
// key): logged to the song's diagnostic log and, when they matter, named in one warning.
// Nothing here raises or stops a job: an unreadable file makes a check do nothing.

using TColpiNote = std::array<int32_t, 128>;  // note-ons with velocity > 0 per key
using TTastiCoperti = std::array<bool, 128>;  // keys with a sounding zone

// Counts the channel's note-ons per key from a Standard MIDI File; false when it is none.
bool ContaNoteCanale(const std::string& midi, int32_t canale, TColpiNote& colpi);
// The same for all 16 channels in one reading of the file.
bool ContaNoteCanali(const std::string& midi, std::array<TColpiNote, 16>& colpi);

// The keys a preset covers and its name. The preset is the only one of the file, else
// bank:program, else (bank 128) 128:0, else (melodic) 0:program and 0:0. Cached per file
// version, bank and program.
bool ZoneSuonantiSF2(const std::string& sf2, int32_t banco, int32_t programma, TTastiCoperti& tasti,
                     std::string& nomePreset);

// "60 Do4"; on channel index 9 with keys 35-81 the drum name ("38 rullante").
std::string NomeNotaCanale(int32_t nota, int32_t canale);

// Checks one channel rendered with an .sf2 bank; logs its silent notes and appends a line
// to avvisi when they matter.
void ControllaNoteSenzaSuono(const std::string& midi, const std::string& banco, int32_t canale, int32_t programma,
                             std::string& avvisi);

// Shows the collected warnings in one dialog, unless empty or the same as last time.
void AvvisaNoteSenzaSuono(const std::string& avvisi);
