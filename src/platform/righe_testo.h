#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The lines of a text file split at LF only: a CR stays at the end of its line, so a file
// rewritten line by line keeps its own line ends. A last line without LF is kept; the empty
// text after a final LF is not a line.
inline std::vector<std::string> RigheLf(const std::vector<uint8_t>& byte) {
    std::vector<std::string> righe;
    std::string riga;
    for (const uint8_t b : byte) {
        if (b == '\n') {
            righe.push_back(riga);
            riga.clear();
        } else {
            riga += static_cast<char>(b);
        }
    }
    if (!riga.empty()) righe.push_back(riga);
    return righe;
}

}  // namespace platform
