#include "lyrics/file_srt.h"

#include <algorithm>
#include <cstdio>

#include "platform/arrotonda.h"

std::string TempoSrt(int64_t ms) {
    ms = std::max<int64_t>(ms, 0);
    char testo[48];
    std::snprintf(testo, sizeof testo, "%.2lld:%.2lld:%.2lld,%.3lld", static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000));
    return testo;
}

std::string TempoSrtDaSecondi(double secondi) {
    return TempoSrt(platform::Arrotonda(std::max(secondi, 0.0) * 1000.0));
}

// Built in place, piece by piece, in one allocation: a cue's text may be most of the song.
std::string TestoSrt(const std::vector<TCueMs>& cue) {
    size_t dimensione = 0;
    for (const TCueMs& c : cue) dimensione += c.Testo.size() + 64;
    std::string testo;
    testo.reserve(dimensione);
    for (size_t i = 0; i < cue.size(); ++i) {
        testo.append(std::to_string(i + 1)).append("\n");
        testo.append(TempoSrt(cue[i].Inizio)).append(" --> ").append(TempoSrt(cue[i].Fine)).append("\n");
        testo.append(cue[i].Testo).append("\n\n");
    }
    return testo;
}
