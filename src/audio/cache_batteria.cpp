#include "audio/cache_batteria.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/cartelle_sistema.h"
#include "platform/file_semplici.h"
#include "platform/md5.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kVociTenute = 3;

// Modification time in whole seconds since 1970; false when the file cannot be looked at.
bool SecondiModifica(const std::string& percorso, int64_t& secondi) {
    struct stat info {};
    if (stat(percorso.c_str(), &info) != 0) return false;
    secondi = static_cast<int64_t>(info.st_mtime);
    return true;
}

// Keys become file names, so only what ChiaveCacheBatteria makes is taken: a key from
// elsewhere must never reach outside the cache folder.
bool ChiaveValida(std::string_view chiave) {
    return chiave.size() == 32 && std::all_of(chiave.begin(), chiave.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The entries ordered oldest first (at equal times by name), as "%.15d|name".
std::vector<std::string> VociOrdinate(const std::string& cartella) {
    std::vector<std::string> voci;
    std::error_code ec;
    for (fs::directory_iterator it(cartella, ec), fine; !ec && it != fine; it.increment(ec)) {
        const std::string nome = it->path().filename().string();
        int64_t secondi = 0;
        if (nome.size() < 4 || nome.compare(nome.size() - 4, 4, ".wav") != 0) continue;
        if (!SecondiModifica(it->path().string(), secondi)) continue;
        char tempo[32];
        std::snprintf(tempo, sizeof tempo, "%.15lld", static_cast<long long>(secondi));
        voci.push_back(std::string(tempo) + "|" + nome);
    }
    std::sort(voci.begin(), voci.end());
    return voci;
}

void TieniLePiuRecenti(const std::string& cartella) {
    const std::vector<std::string> voci = VociOrdinate(cartella);
    if (voci.size() <= kVociTenute) return;
    for (size_t i = 0; i < voci.size() - kVociTenute; ++i) {
        std::error_code ec;
        fs::remove(cartella + voci[i].substr(voci[i].find('|') + 1), ec);
    }
}

}  // namespace

std::string CartellaCacheBatteria() {
    const std::string configurazione = platform::CartellaConfigurazioneUtente();
    if (configurazione.empty()) return "";
    const std::string cartella = configurazione + "/Tobrisa/cache_batteria/";
    std::error_code ec;
    fs::create_directories(cartella, ec);
    return cartella;
}

std::string ChiaveCacheBatteria(const std::string& midi, const std::string& sfz, const std::string& frequenza) {
    if (!platform::FileEsiste(midi) || !platform::FileEsiste(sfz)) return "";
    std::error_code ec;
    const uintmax_t dimensione = fs::file_size(sfz, ec);
    int64_t secondi = 0;
    if (ec || !SecondiModifica(sfz, secondi)) return "";
    const std::string impronta = platform::Md5DiFile(midi);
    if (impronta.empty()) return "";
    return platform::Md5DiTesto(impronta + "|" + sfz + "|" + std::to_string(dimensione) + "|" +
                                std::to_string(secondi) + "|" + frequenza + "|v2-eot");
}

bool CaricaCacheBatteria(const std::string& chiave, const std::string& stem) {
    if (!ChiaveValida(chiave)) return false;
    const std::string cartella = CartellaCacheBatteria();
    if (cartella.empty()) return false;
    const std::string voce = cartella + chiave + ".wav";
    if (!platform::FileEsiste(voce)) return false;
    std::error_code ec;
    return fs::copy_file(voce, stem, fs::copy_options::overwrite_existing, ec) && !ec;
}

void SalvaCacheBatteria(const std::string& stem, const std::string& chiave) {
    if (!ChiaveValida(chiave) || !platform::FileEsiste(stem)) return;
    const std::string cartella = CartellaCacheBatteria();
    if (cartella.empty()) return;
    const std::string provvisorio = cartella + chiave + ".tmp";
    std::error_code ec;
    // The entry is replaced only by a complete copy, in one rename.
    if (fs::copy_file(stem, provvisorio, fs::copy_options::overwrite_existing, ec) && !ec) {
        fs::rename(provvisorio, cartella + chiave + ".wav", ec);
    }
    if (ec) fs::remove(provvisorio, ec);
    TieniLePiuRecenti(cartella);
}
