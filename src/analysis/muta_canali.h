#pragma once
#include <cstdint>
#include <span>
#include <string>

// Writes a copy of a MIDI file in which every note-on of the chosen channels has velocity 0.
// Only those velocity bytes change: timing, controllers, lyrics and the file layout stay as
// they were. Channels outside 0-15 are ignored. False, with no destination written, when the
// two paths are empty or name the same file, or the source is not a well-formed file (a
// track past the end of the file, a system message inside a track, a cut event). muted
// counts the silenced note-ons.
bool SilenziaCanaliMidi(const std::string& sorgente, const std::string& destinazione,
                        std::span<const int32_t> canali, int32_t& muted);

// One melodic channel: the drums (9) and channels outside 0-15 give false and touch nothing.
bool SilenziaCanaleMidi(const std::string& sorgente, const std::string& destinazione, int32_t canale,
                        int32_t& muted);
