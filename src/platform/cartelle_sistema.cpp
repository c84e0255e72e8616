#include "platform/cartelle_sistema.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {
namespace {

std::string SenzaBarraFinale(std::string percorso) {
    while (percorso.size() > 1 && percorso.back() == '/') percorso.pop_back();
    return percorso;
}

// home + "/sub", without doubling the '/' when home is the root folder.
std::string SottoHome(const std::string& home, std::string_view sotto) {
    return (home == "/" ? std::string() : home) + std::string(sotto);
}

std::string Ambiente(const char* nome) {
    const char* valore = std::getenv(nome);
    return valore == nullptr ? std::string() : std::string(valore);
}

std::string HomeDelPasswd() {
    long dimensione = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(dimensione > 0 ? static_cast<size_t>(dimensione) : 16384);
    passwd voce{};
    passwd* trovata = nullptr;
    if (::getpwuid_r(::getuid(), &voce, buffer.data(), buffer.size(), &trovata) != 0 || trovata == nullptr ||
        trovata->pw_dir == nullptr) {
        return {};
    }
    return trovata->pw_dir;
}

// An XDG base folder: the variable when it holds an absolute path (relative ones are to be
// ignored), else the default under home.
std::string CartellaXdg(const char* variabile, const char* sottocartella) {
    const std::string valore = Ambiente(variabile);
    if (!valore.empty() && valore.front() == '/') return SenzaBarraFinale(valore);
    const std::string home = CartellaHome();
    return home.empty() ? std::string() : SottoHome(home, sottocartella);
}

// The value of one XDG_MUSIC_DIR="..." line, or nothing when the line is not one.
std::optional<std::string> LeggiRigaMusica(std::string_view riga, const std::string& home) {
    constexpr std::string_view prefisso = "XDG_MUSIC_DIR=\"";
    riga.remove_prefix(std::min(riga.find_first_not_of(" \t"), riga.size()));
    if (riga.substr(0, prefisso.size()) != prefisso) return std::nullopt;
    riga.remove_prefix(prefisso.size());
    std::string valore;
    bool chiuso = false;
    for (size_t i = 0; i < riga.size() && !chiuso; ++i) {
        if (riga[i] == '\\' && i + 1 < riga.size()) {
            valore += riga[++i];
        } else if (riga[i] == '"') {
            chiuso = true;
        } else {
            valore += riga[i];
        }
    }
    if (!chiuso) return std::nullopt;
    constexpr std::string_view variabileHome = "$HOME";
    if (valore.compare(0, variabileHome.size(), variabileHome) == 0 &&
        (valore.size() == variabileHome.size() || valore[variabileHome.size()] == '/')) {
        if (home.empty()) return std::nullopt;
        const std::string resto = valore.substr(variabileHome.size());
        return resto.empty() ? home : SenzaBarraFinale(SottoHome(home, resto));
    }
    if (!valore.empty() && valore.front() == '/') return SenzaBarraFinale(valore);
    return std::nullopt;
}

}  // namespace

std::string CartellaHome() {
    std::string home = Ambiente("HOME");
    if (home.empty()) home = HomeDelPasswd();
    return SenzaBarraFinale(home);
}

std::string CartellaMusica() {
    const std::string home = CartellaHome();
    std::optional<std::string> musica;
    std::ifstream file(CartellaConfigurazioneUtente() + "/user-dirs.dirs");
    std::string riga;
    while (std::getline(file, riga)) {
        if (auto letta = LeggiRigaMusica(riga, home)) musica = std::move(letta);  // the last line wins, as in a shell
    }
    if (musica) return *musica;
    return home.empty() ? std::string() : SottoHome(home, "/Music");
}

std::string CartellaDatiUtente() { return CartellaXdg("XDG_DATA_HOME", "/.local/share"); }

std::string CartellaConfigurazioneUtente() { return CartellaXdg("XDG_CONFIG_HOME", "/.config"); }

std::string PercorsoEseguibile() {
    std::error_code errore;
    const std::filesystem::path eseguibile = std::filesystem::read_symlink("/proc/self/exe", errore);
    return errore ? std::string() : eseguibile.string();
}

std::string CartellaEseguibile() {
    const std::string eseguibile = PercorsoEseguibile();
    if (eseguibile.empty()) return {};
    return SenzaBarraFinale(std::filesystem::path(eseguibile).parent_path().string());
}

std::string CartellaRisorse() {
    const std::string e = CartellaEseguibile();
    if (e.empty()) return {};
    return SenzaBarraFinale((std::filesystem::path(e) / ".." / "share" / "tobrisa").lexically_normal().string());
}

}  // namespace platform
