#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace platform {

// True when two paths name the same file: the same absolute path once "." and ".." are
// resolved, or one existing file reached through another spelling or a link. A pass that
// creates its output must not be pointed at its own input.
inline bool StessoFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    if (a == b) return true;
    std::error_code ec;
    const fs::path pa = fs::absolute(a, ec).lexically_normal();
    const fs::path pb = fs::absolute(b, ec).lexically_normal();
    if (!ec && pa == pb) return true;
    return fs::equivalent(a, b, ec);
}

// The identity of a file on disk, links followed: two paths with the same identity reach one
// file (through a symbolic or hard link, or another spelling).
struct TIdentitaFile {
    uint64_t Dispositivo = 0;
    uint64_t Inode = 0;
    bool operator==(const TIdentitaFile&) const = default;
    bool operator<(const TIdentitaFile& altra) const {
        return Dispositivo != altra.Dispositivo ? Dispositivo < altra.Dispositivo : Inode < altra.Inode;
    }
};

// False when the path reaches no file.
inline bool IdentitaFile(const std::string& percorso, TIdentitaFile& identita) {
    struct stat info {};
    if (::stat(percorso.c_str(), &info) != 0) return false;
    identita = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    return true;
}

}  // namespace platform
