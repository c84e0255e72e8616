#include "services/pulizia_wav.h"

#include <filesystem>
#include <system_error>

#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

namespace {

fs::path CartellaNormale(const fs::path& cartella) {
    fs::path p = fs::absolute(cartella).lexically_normal();
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
    return p;
}

bool EstensioneMp3(const fs::path& file) {
    return EstensioneMinuscola(file.string()) == ".mp3";
}

// The export is really there: a non-empty MP3 in the song folder itself.
bool Mp3Pronto(const std::string& cartellaBrano, const std::string& mp3) {
    if (cartellaBrano.empty() || mp3.empty() || !EstensioneMp3(mp3)) return false;
    if (CartellaNormale(cartellaBrano) != CartellaNormale(fs::path(mp3)).parent_path()) return false;
    std::error_code errore;
    const std::uintmax_t dimensione = fs::file_size(mp3, errore);
    return !errore && dimensione > 0;
}

// Deletes the file when it exists; false only when it exists and stays.
bool EliminaSeEsiste(const fs::path& file, bool& eliminato) {
    std::error_code errore;
    eliminato = false;
    if (!fs::exists(fs::symlink_status(file, errore))) return true;
    eliminato = fs::remove(file, errore) && !errore;
    return eliminato;
}

}  // namespace

int32_t PulisciWavCanaliEsportati(const std::string& cartellaBrano, const std::string& baseBrano,
                                  const std::string& mp3, std::string& nonEliminati) {
    nonEliminati.clear();
    if (baseBrano.empty() || baseBrano == "." || baseBrano == ".." || baseBrano.find('/') != std::string::npos) {
        return 0;
    }
    try {
        if (!Mp3Pronto(cartellaBrano, mp3)) return 0;
        const fs::path cartella = CartellaNormale(cartellaBrano);
        int32_t eliminati = 0;
        const auto elimina = [&](const std::string& nome, bool conta) {
            bool eliminato = false;
            if (!EliminaSeEsiste(cartella / nome, eliminato)) {
                nonEliminati += (nonEliminati.empty() ? "" : "; ") + nome;
            }
            if (eliminato && conta) ++eliminati;
        };
        for (int32_t n = 1; n <= 16; ++n) elimina(baseBrano + "_ch" + std::to_string(n) + ".wav", true);
        elimina(baseBrano + "_export_canali.ini", false);
        return eliminati;
    } catch (...) {
        return 0;
    }
}
