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

std::string TestoSrt(const std::vector<TCueMs>& cue) {
    std::string testo;
    for (size_t i = 0; i < cue.size(); ++i) {
        testo += std::to_string(i + 1) + "\n";
        testo += TempoSrt(cue[i].Inizio) + " --> " + TempoSrt(cue[i].Fine) + "\n";
        testo += cue[i].Testo + "\n\n";
    }
    return testo;
}
