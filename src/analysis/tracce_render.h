#pragma once
#include <cstdint>
#include <string>

// fluidsynth 2.3 plays no note of a file that declares 128 tracks or more: it writes a short
// silent WAV and ends with exit code 0. Songs exported by some sequencers hold hundreds of
// tracks on a few channels, so the copy handed to a renderer is merged into one track when it
// holds more than the renderer reads. The project's sfizz_render reads every track.
constexpr int32_t kTracceMassimeRender = 127;

// When the file declares more tracks than kTracceMassimeRender: every event of every track
// merged in time order into the one track of a format-0 file under a new temporary name,
// handed back in unito; true then. False, with no file, when the file is within the limit,
// cannot be read, is of format 2 or has a time-code division.
bool UnisciTracceOltreLimite(const std::string& midi, std::string& unito);
