#include "platform/cartella_temp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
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

constexpr std::string_view kPrefisso = "tobrisa-";

std::string CreaCartella() {
    const char* base = std::getenv("TMPDIR");
    std::string sotto = (base != nullptr && *base != '\0') ? base : "/tmp";
    if (sotto.back() != '/') sotto += '/';
    RimuoviCartelleTemporaneeOrfane(sotto);
    return CartellaUnica(sotto, std::string(kPrefisso) + MarcaCorsa(::getpid()) + "-");
}

// The run's mark in a folder name "tobrisa-<pid>-<start>-XXXXXX"; "" when it has none.
std::string MarcaNelNome(std::string_view nome) {
    if (!nome.starts_with(kPrefisso)) return {};
    nome.remove_prefix(kPrefisso.size());
    const size_t primo = nome.find('-');
    const size_t secondo = primo == std::string_view::npos ? primo : nome.find('-', primo + 1);
    if (secondo == std::string_view::npos || primo == 0 || secondo == primo + 1) return {};
    const std::string_view marca = nome.substr(0, secondo);
    const bool cifre = std::all_of(marca.begin(), marca.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
    return cifre ? std::string(marca) : std::string();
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

std::string MarcaCorsa(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stato;
    if (!file || !std::getline(file, stato)) return {};
    // The command name in parentheses may hold blanks: the fields are counted after it.
    const size_t parentesi = stato.rfind(')');
    if (parentesi == std::string::npos) return {};
    std::istringstream campi(stato.substr(parentesi + 1));
    std::string campo;
    for (int i = 3; i <= 22 && campi >> campo; ++i) {
        if (i == 22) return std::to_string(pid) + "-" + campo;
    }
    return {};
}

void RimuoviCartelleTemporaneeOrfane(const std::string& sotto) {
    std::error_code ec;
    // Stepped with an error code: a folder that changes under the walk ends it, never throws.
    for (std::filesystem::directory_iterator voce(sotto, ec), fine; !ec && voce != fine; voce.increment(ec)) {
        const std::string marca = MarcaNelNome(voce->path().filename().string());
        if (marca.empty()) continue;
        struct stat info {};
        if (::lstat(voce->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) continue;
        const pid_t pid = static_cast<pid_t>(std::strtol(marca.c_str(), nullptr, 10));
        if (pid > 0 && MarcaCorsa(pid) == marca) continue;
        std::error_code rimozione;
        std::filesystem::remove_all(voce->path(), rimozione);
    }
}

}  // namespace platform
