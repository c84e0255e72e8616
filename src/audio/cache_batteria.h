#pragma once
#include <string>

// The last few raw sfizz_render results of the drum channel, reused when the same prepared
// drum MIDI is rendered again with the same SFZ kit. Files <key>.wav in the "cache_batteria"
// folder of the per-user configuration folder; every file failure is silent.

// The cache folder, created when missing, ending with "/".
std::string CartellaCacheBatteria();

// 32 lower-case hex digits naming the MIDI content, the kit path, size and time and the rate
// text; "" when either file is missing.
std::string ChiaveCacheBatteria(const std::string& midi, const std::string& sfz, const std::string& frequenza);

// Copies the cached entry over the stem; true when it existed and the copy succeeded.
bool CaricaCacheBatteria(const std::string& chiave, const std::string& stem);

// Stores the stem as the key's entry (complete or not at all) and keeps the newest 3.
void SalvaCacheBatteria(const std::string& stem, const std::string& chiave);
