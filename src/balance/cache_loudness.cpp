/*
 * Holds the measurements in one list searched from the start by file key; a caller builds the key,
 * looks up its index, reads the entry on a hit, and stores under the same key after measuring.
 */
#include "balance/cache_loudness.h"

#include <sys/stat.h>

namespace {

// Entries are replaced in place or appended, so an index stays good until the list is cleared, but
// a reference to an entry may dangle after an append.
std::vector<TVoceCacheLoudness> CacheLoudness;

}  // namespace

std::string ChiaveCacheLoudness(const std::string& percorso) {
    struct stat info {};
    if (percorso.empty() || stat(percorso.c_str(), &info) != 0) return {};
    const int64_t tempoNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return percorso + "|" + std::to_string(info.st_size) + "|" + std::to_string(tempoNs) + "|" +
           std::to_string(info.st_ino);
}

int32_t CercaCacheLoudness(const std::string& chiave) {
    if (chiave.empty()) return -1;
    for (size_t i = 0; i < CacheLoudness.size(); ++i) {
        if (CacheLoudness[i].ChiaveFile == chiave) return static_cast<int32_t>(i);
    }
    return -1;
}

// The index -1 becomes a huge size_t, so at() throws std::out_of_range.
const TVoceCacheLoudness& VoceCacheLoudness(int32_t indice) { return CacheLoudness.at(static_cast<size_t>(indice)); }

void MemorizzaCacheLoudness(const std::string& chiave, double lufs, const TProfiloLoudness& profilo) {
    if (chiave.empty()) return;
    const int32_t indice = CercaCacheLoudness(chiave);
    TVoceCacheLoudness voce{chiave, lufs, profilo};
    if (indice < 0) {
        CacheLoudness.push_back(std::move(voce));
    } else {
        CacheLoudness[static_cast<size_t>(indice)] = std::move(voce);
    }
}

void AzzeraCacheLoudness() { CacheLoudness.clear(); }
