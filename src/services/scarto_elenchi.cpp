#include <filesystem>
#include <system_error>

#include "services/pulizia_scarti.h"
#include "platform/formato_numeri.h"
#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kProfonditaMassima = 12;

std::string ConBarra(std::string cartella) {
    if (!cartella.empty() && cartella.back() != '/') cartella += '/';
    return cartella;
}

// A song folder is named "<base>_Files", in any letter case.
bool ECartellaBrano(const std::string& nome) {
    return nome.size() > 6 && MinuscoleAscii(nome.substr(nome.size() - 6)) == "_files";
}

std::string UltimoNome(const std::string& cartella) {
    return fs::path(cartella).lexically_normal().parent_path().filename().string();
}

// Calls `azione` with the name and kind of every entry that is not a symbolic link. A listing
// error ends the listing of that folder quietly.
template <typename Azione>
void PerOgniVoce(const std::string& cartella, Azione azione) {
    std::error_code errore;
    for (fs::directory_iterator it(cartella, errore), fine; !errore && it != fine; it.increment(errore)) {
        const fs::file_status stato = it->symlink_status(errore);
        if (errore) return;
        if (fs::is_symlink(stato)) continue;
        azione(it->path().filename().string(), fs::is_directory(stato));
    }
}

void ElencaScartoRicorsivo(const std::string& cartella, bool inCartellaBrano, int32_t profondita,
                           TElencoFile& elenco) {
    if (profondita > kProfonditaMassima) return;
    PerOgniVoce(cartella, [&](const std::string& nome, bool eCartella) {
        std::string base;
        if (eCartella) {
            if (nome.front() != '.') {
                ElencaScartoRicorsivo(cartella + nome + "/", ECartellaBrano(nome), profondita + 1, elenco);
            }
        } else if (inCartellaBrano && FileScartoZor(nome, base)) {
            elenco.push_back(cartella + nome);
        }
    });
}

}  // namespace

void ElencaScartoBrano(const std::string& cartellaBrano, const std::string& baseBrano, TElencoFile& elenco) {
    std::error_code errore;
    if (cartellaBrano.empty() || baseBrano.empty() || !fs::is_directory(cartellaBrano, errore)) return;
    const std::string cartella = ConBarra(cartellaBrano);
    const std::string cercata = MinuscoleAscii(baseBrano);
    PerOgniVoce(cartella, [&](const std::string& nome, bool eCartella) {
        std::string base;
        if (!eCartella && FileScartoZor(nome, base) && base == cercata) elenco.push_back(cartella + nome);
    });
}

void ElencaScartoCartella(const std::string& cartella, TElencoFile& elenco) {
    std::error_code errore;
    if (cartella.empty() || !fs::is_directory(cartella, errore)) return;
    const std::string radice = ConBarra(cartella);
    ElencaScartoRicorsivo(radice, ECartellaBrano(UltimoNome(radice)), 0, elenco);
}

int64_t DimensioneElenco(const TElencoFile& elenco) {
    int64_t totale = 0;
    for (const std::string& file : elenco) {
        std::error_code errore;
        const std::uintmax_t dimensione = fs::file_size(file, errore);
        if (!errore) totale += static_cast<int64_t>(dimensione);
    }
    return totale;
}

int32_t EliminaElenco(const TElencoFile& elenco, int32_t& nonEliminati) {
    int32_t eliminati = 0;
    nonEliminati = 0;
    for (const std::string& file : elenco) {
        std::error_code errore;
        if (!fs::exists(fs::symlink_status(file, errore))) continue;
        if (fs::remove(file, errore) && !errore) {
            ++eliminati;
        } else {
            ++nonEliminati;
        }
    }
    return eliminati;
}

std::string TestoDimensione(int64_t byte) {
    if (byte < 1048576) return platform::FormatFloat("0", static_cast<double>(byte) / 1024.0) + " KB";
    return platform::FormatFloat("0.0", static_cast<double>(byte) / 1048576.0) + " MB";
}
