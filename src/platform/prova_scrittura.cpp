/*
 * Ensures the folder exists, then tries a uniquely named scratch file in it, leaving `motivo`
 * untouched on success.
 */
#include "platform/prova_scrittura.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace platform {

bool CartellaScrivibile(const std::string& cartella, std::string& motivo) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(cartella, ec);
    if (!fs::is_directory(cartella, ec)) {
        // When the path exists but is a regular file, `ec` is clear, so ENOTDIR supplies the
        // reason.
        motivo = ec ? ec.message() : std::strerror(ENOTDIR);
        return false;
    }
    std::string modello = (fs::path(cartella) / ".tobrisa-prova-XXXXXX").string();
    std::vector<char> nome(modello.begin(), modello.end());
    // mkstemp rewrites the X's in place and needs this terminator.
    nome.push_back('\0');
    const int fd = ::mkstemp(nome.data());
    if (fd < 0) {
        motivo = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(nome.data());
    return true;
}

}  // namespace platform
