#pragma once
#include <cstdint>
#include <string>

// The single-channel file each channel of a song is rendered from. The whole song first goes
// through the channel's correction steps, each changing only that channel: harmonic wrong
// notes, echo merge, removal of a delayed echo copy, end vibrato, phrase endings and wide
// bends (the drum channel skips them all); then the isolated copy keeps the channel's
// messages and every meta and SysEx event of every track. True when the isolated file exists
// under isolato, a new temporary "isolated_ch<channel>_" file owned by the caller. The
// source is never changed, and the intermediate files are deleted whatever happens.
bool IsolaCanaleMidi(const std::string& sorgente, int32_t canale, std::string& isolato);

// The isolated copy alone, in one pass over the bytes. The first track starts with one Reset
// All Controllers of the channel; a track's end of track is preceded by note-offs for the
// notes still sounding and an All Notes Off, and delayed by four beats. Every track chunk of
// the source gives one chunk, so the header's track count stays true. False, with no file,
// when the header or a chunk header is missing or the file cannot be written; isolato is
// named before the source is read.
bool ScriviCanaleIsolato(const std::string& sorgente, int32_t canale, std::string& isolato);
