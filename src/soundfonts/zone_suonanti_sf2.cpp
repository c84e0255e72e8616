#include <sys/stat.h>

#include <map>
#include <mutex>

#include "soundfonts/note_senza_suono.h"
#include "soundfonts/zone_sf2.h"

namespace {

// The answer of one file version, bank and program: 128 "1"/"0", "|", the preset name.
std::mutex BloccoCache;
std::map<std::string, std::string> CacheZoneSf2;

std::string Valore(const TTastiCoperti& tasti, const std::string& nome) {
    std::string valore;
    for (const bool coperto : tasti) valore += coperto ? '1' : '0';
    return valore + "|" + nome;
}

}  // namespace

bool ZoneSuonantiSF2(const std::string& sf2, int32_t banco, int32_t programma, TTastiCoperti& tasti,
                     std::string& nomePreset) {
    nomePreset.clear();
    tasti.fill(false);
    struct stat info {};
    if (sf2.empty() || stat(sf2.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const std::string chiave = sf2 + "|" + std::to_string(static_cast<int64_t>(info.st_mtime)) + "|" +
                               std::to_string(banco) + "|" + std::to_string(programma);
    {
        const std::lock_guard<std::mutex> blocco(BloccoCache);
        const auto trovato = CacheZoneSf2.find(chiave);
        if (trovato != CacheZoneSf2.end() && trovato->second.size() > 128) {
            for (size_t k = 0; k < 128; ++k) tasti[k] = trovato->second[k] == '1';
            nomePreset = trovato->second.substr(129);
            return true;
        }
    }
    if (!LeggiZoneSF2(sf2, banco, programma, tasti, nomePreset)) return false;
    const std::lock_guard<std::mutex> blocco(BloccoCache);
    CacheZoneSf2[chiave] = Valore(tasti, nomePreset);
    return true;
}
