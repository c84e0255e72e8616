#pragma once
#include <cstdint>
#include <string>

// The phrasing steps of a channel's isolation that shape the ends of held notes. Both read
// the whole song, change only the one channel and write the destination the caller names as
// a format-0 file of one track. Both give false, writing nothing, when their switch is off,
// for the drum channel (9) or a channel outside 0-15, an empty or existing destination, a
// missing source, and a song of format 2 or with a time-code or zero division.

// Wind channels (first program 56-79) that use the modulation wheel lose their own
// modulation messages; every long note followed by a rest gets a short swell of vibrato
// towards its end instead, as deep as the modulation it had (at most 20). Writes its file
// whenever the channel qualifies, even when no note gets a swell.
bool VibratoFinaliMidi(const std::string& origine, const std::string& destinazione, int32_t canale);

// The last note of each phrase of a wind (56-79) or electric guitar (26, 27, 29-31) channel
// rings into the following rest; guitars also get an accent and, without modulation messages
// of their own, a vibrato swell; winds a swell and fall of expression. False without a file
// when no note ends a phrase. StatoRuoliMusicali.UltimoFineFrase is emptied by every call and
// holds the report line after a call that wrote its file.
bool FineFraseMidi(const std::string& origine, const std::string& destinazione, int32_t canale);
