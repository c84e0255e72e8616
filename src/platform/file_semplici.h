#pragma once
#include <sys/stat.h>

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

// The path made absolute against the current folder, with "." and ".." taken out, as a file
// field's name is expanded; an empty text stays empty, and a path that cannot be made
// absolute stays as given.
inline std::string PercorsoCompleto(const std::string& percorso) {
    if (percorso.empty()) return percorso;
    std::error_code ec;
    const std::filesystem::path assoluto = std::filesystem::absolute(percorso, ec);
    return ec ? percorso : assoluto.lexically_normal().string();
}

// Removes the file when it is there; nothing for an empty path.
inline void Elimina(const std::string& percorso) {
    std::error_code ec;
    if (!percorso.empty()) std::filesystem::remove(percorso, ec);
}

// Makes a FIFO (named pipe) at the path, readable and writable by this user only; false when
// the path is taken or the file system has none.
inline bool CreaFifo(const std::string& percorso) { return !percorso.empty() && mkfifo(percorso.c_str(), 0600) == 0; }

}  // namespace platform
