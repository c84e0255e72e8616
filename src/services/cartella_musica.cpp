/*
 * Tries candidate folders one after the other and returns the first that is a directory; nothing
 * is cached, so each call looks at the disk again.
 */
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "services/cartella_musica.h"
#include "platform/cartelle_sistema.h"

namespace {

constexpr std::array<std::string_view, 12> kNomiCartellaMusica = {
    "Music", "Musica", "Musique", "Musik", "Muziek", "Muzyka",
    "Musiikki", "Musikk", "Hudba", "Zene", "Muzica", "Glazba"};

bool CartellaEsiste(const std::string& percorso) {
    std::error_code errore;
    // The error_code overload makes an unreadable path count as missing instead of throwing.
    return !percorso.empty() && std::filesystem::is_directory(percorso, errore);
}

std::string ConBarra(std::string percorso) {
    if (percorso.empty() || percorso.back() != '/') percorso += '/';
    return percorso;
}

}  // namespace

std::string TrovaCartellaMusica() {
    const std::string xdg = platform::CartellaMusica();
    if (CartellaEsiste(xdg)) return ConBarra(xdg);
    const std::string home = ConBarra(platform::CartellaHome());
    // The array order is the priority: with both "Music" and "Musica" present, "Music" is
    // returned.
    for (std::string_view nome : kNomiCartellaMusica) {
        const std::string candidata = home + std::string(nome);
        if (CartellaEsiste(candidata)) return candidata + '/';
    }
    return home;
}
