#include "platform/cartella_temp.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace platform {
namespace {

std::string CreaCartella() {
    const char* base = std::getenv("TMPDIR");
    std::string modello = (base != nullptr && *base != '\0') ? base : "/tmp";
    if (modello.back() != '/') modello += '/';
    modello += "tobrisa-XXXXXX";
    std::vector<char> buffer(modello.begin(), modello.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder with mode 0700 and a name no other process holds.
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("Impossibile creare la cartella temporanea: " + modello);
    }
    return std::string(buffer.data()) + "/";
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

}  // namespace platform
