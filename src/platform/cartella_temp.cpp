#include "platform/cartella_temp.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace platform {
namespace {

// A new folder named prefix + six characters under the given folder (ending in '/').
std::string CartellaUnica(const std::string& sotto, const std::string& prefisso) {
    const std::string modello = sotto + prefisso + "XXXXXX";
    std::vector<char> buffer(modello.begin(), modello.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder with mode 0700 and a name no other process holds.
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("Impossibile creare la cartella temporanea: " + modello);
    }
    return std::string(buffer.data()) + "/";
}

std::string CreaCartella() {
    const char* base = std::getenv("TMPDIR");
    std::string sotto = (base != nullptr && *base != '\0') ? base : "/tmp";
    if (sotto.back() != '/') sotto += '/';
    return CartellaUnica(sotto, "tobrisa-");
}

struct CartellaPrivata {
    std::string percorso = CreaCartella();
    CartellaPrivata() = default;
    CartellaPrivata(const CartellaPrivata&) = delete;
    CartellaPrivata& operator=(const CartellaPrivata&) = delete;
    ~CartellaPrivata() {
        std::error_code ec;
        std::filesystem::remove_all(percorso, ec);
    }
};

}  // namespace

const std::string& CartellaTemporanea() {
    static const CartellaPrivata cartella;
    return cartella.percorso;
}

std::string NuovaCartellaTemporanea(const std::string& prefisso) { return CartellaUnica(CartellaTemporanea(), prefisso); }

}  // namespace platform
