#include "soundfonts/scansione_banchi.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/cede_ui.h"
#include "platform/nomi_percorso.h"
#include "platform/stesso_file.h"
#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

std::vector<std::string> ElencaFileBanchi(const std::string& cartella, const std::vector<std::string>& estensioni,
                                          const TLimitiScansione& limiti) {
    std::vector<std::string> trovati;
    // One bank is one file: a link to a bank already listed (or the bank a listed link points
    // to) does not make a second one. The file itself is preferred to a link to it, so the
    // name kept does not depend on the order the walk meets them.
    std::map<platform::TIdentitaFile, std::pair<size_t, bool>> elencati;  // position, listed through a link
    std::error_code ec;
    if (cartella.empty() || !fs::is_directory(cartella, ec)) return trovati;
    fs::recursive_directory_iterator it(cartella, fs::directory_options::skip_permission_denied, ec);
    size_t voci = 0;
    for (const fs::recursive_directory_iterator fine; !ec && it != fine; it.increment(ec)) {
        if (++voci > limiti.MassimoVoci || trovati.size() >= limiti.MassimoFile) break;
        if (voci % limiti.PassoCedeUI == 0) CedeUI();
        const fs::directory_entry& voce = *it;
        std::error_code ev;
        if (limiti.SaltaNascosti && NomeInPercorso(voce.path().native()).starts_with('.')) {
            if (voce.is_directory(ev)) it.disable_recursion_pending();
            continue;
        }
        const bool collegamento = voce.is_symlink(ev);
        if (collegamento) {
            if (voce.is_directory(ev)) continue;  // never entered: the iterator does not follow links
        } else if (voce.is_directory(ev)) {
            if (it.depth() + 1 >= limiti.Profondita) it.disable_recursion_pending();
            continue;
        }
        if (!voce.is_regular_file(ev)) continue;
        const std::string percorso = voce.path().string();
        const std::string e = EstensioneMinuscola(percorso);
        if (std::find(estensioni.begin(), estensioni.end(), e) == estensioni.end()) continue;
        platform::TIdentitaFile identita;
        if (!platform::IdentitaFile(percorso, identita)) continue;
        const auto [gia, nuovo] = elencati.try_emplace(identita, trovati.size(), collegamento);
        if (nuovo) {
            trovati.push_back(percorso);
        } else if (gia->second.second && !collegamento) {
            trovati[gia->second.first] = percorso;
            gia->second.second = false;
        }
    }
    return trovati;
}
