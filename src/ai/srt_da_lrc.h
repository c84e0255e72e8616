#pragma once
#include <string>

// The subtitles handed to the video tool with the new backing: the song's saved LRC made into
// an SRT, one cue per timed line in file order (each up to the next line's start, the last
// for 4 s, a start not before its end for 1 s), apostrophes mended.

// False, writing nothing, when the LRC has no timed line with text. An LRC that cannot be
// read or an SRT that cannot be written throws std::runtime_error with the reason.
bool SrtDaLrc(const std::string& lrc, const std::string& srt);
