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
    if (nome.empty() || nome.find('/') != std::string::npos) return "";
    for (std::string cartella : VociPathAssolute()) {
        if (cartella.back() != '/') cartella += '/';
        if (EseguibileRegolare(cartella + nome)) return cartella + nome;
    }
    return "";
}

std::vector<std::string> VociPathAssolute() {
    std::vector<std::string> voci;
    const char* path = std::getenv("PATH");
    if (path == nullptr) return voci;
    const std::string testo = path;
    size_t inizio = 0;
    while (inizio <= testo.size()) {
        size_t fine = testo.find(':', inizio);
        if (fine == std::string::npos) fine = testo.size();
        std::string voce = testo.substr(inizio, fine - inizio);
        inizio = fine + 1;
        if (!voce.empty() && voce.front() == '/') voci.push_back(std::move(voce));
    }
    return voci;
}

}  // namespace platform
