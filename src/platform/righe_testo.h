#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testo_ascii.h"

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

// The value of the first line "<key>: <value>" whose trimmed key is chiave, trimmed; "" when
// there is none. The kernel's /proc/meminfo and /proc/cpuinfo are written in such lines.
inline std::string ValoreDopoDuePunti(std::string_view testo, std::string_view chiave) {
    size_t inizio = 0;
    while (inizio < testo.size()) {
        const size_t fine = std::min(testo.find('\n', inizio), testo.size());
        const std::string_view riga = testo.substr(inizio, fine - inizio);
        const size_t due = riga.find(':');
        if (due != std::string_view::npos && Rifilato(riga.substr(0, due)) == chiave)
            return Rifilato(riga.substr(due + 1));
        inizio = fine + 1;
    }
    return {};
}

}  // namespace platform
