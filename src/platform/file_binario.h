#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Reads a whole file. False when it cannot be opened or read.
bool LeggiFileBinario(const std::string& percorso, std::vector<uint8_t>& contenuto);

// Writes a whole new file (replacing any file of that name). False, with no file left
// behind, when any byte cannot be written.
bool ScriviFileBinario(const std::string& percorso, const std::vector<uint8_t>& contenuto);

}  // namespace platform
