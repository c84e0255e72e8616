#pragma once
#include <cstdint>
#include <string>

// Removes the song's own guitar fret noises: every note of a channel other than 9 struck
// while the channel's program is 120, with its note-off. Writes the destination (which must
// not exist) as a format-0 file of one track when at least one note went, and counts them;
// false, writing nothing, otherwise and for a missing or unreadable source, a header length
// other than 6, a time-code division or a format other than 0 and 1.
bool RimuoviRumoriCordeOriginali(const std::string& sorgente, const std::string& destinazione, int32_t& rimosse);
