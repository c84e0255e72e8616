#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/processo.h"

namespace platform {
namespace {

bool EseguibileRegolare(const std::string& percorso) {
    struct stat info{};
    return stat(percorso.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(percorso.c_str(), X_OK) == 0;
}

}  // namespace

std::string CercaEseguibile(const std::string& nome) {
    const char* path = std::getenv("PATH");
    if (nome.empty() || nome.find('/') != std::string::npos || path == nullptr) return "";
    const std::string voci = path;
    size_t inizio = 0;
    while (inizio <= voci.size()) {
        size_t fine = voci.find(':', inizio);
        if (fine == std::string::npos) fine = voci.size();
        std::string cartella = voci.substr(inizio, fine - inizio);
        inizio = fine + 1;
        if (cartella.empty() || cartella.front() != '/') continue;
        if (cartella.back() != '/') cartella += '/';
        if (EseguibileRegolare(cartella + nome)) return cartella + nome;
    }
    return "";
}

}  // namespace platform
