#pragma once
#include <filesystem>
#include <string>
#include <system_error>

namespace platform {

// The small file questions every module asks, without exceptions: an empty or unreadable
// path is simply not there, and a file that cannot be removed is left where it is.

// Something (file, folder, link target) exists at the path.
inline bool Esiste(const std::string& percorso) {
    std::error_code ec;
    return !percorso.empty() && std::filesystem::exists(percorso, ec);
}

// A regular file exists at the path (links followed).
inline bool FileEsiste(const std::string& percorso) {
    std::error_code ec;
    return !percorso.empty() && std::filesystem::is_regular_file(percorso, ec);
}

// The text of a file field as a full path: absolute and normalised; empty stays empty, and
// a path the system cannot make absolute is given back as it is.
inline std::string PercorsoEspanso(const std::string& testo) {
    if (testo.empty()) return testo;
    std::error_code ec;
    const std::filesystem::path assoluto = std::filesystem::absolute(testo, ec);
    return ec ? testo : assoluto.lexically_normal().string();
}

// Removes the file when it is there; nothing for an empty path.
inline void Elimina(const std::string& percorso) {
    std::error_code ec;
    if (!percorso.empty()) std::filesystem::remove(percorso, ec);
}

}  // namespace platform
