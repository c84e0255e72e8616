/*
 * Finds the first usable MIDI or karaoke file in a list of names, testing the extension before the
 * disk is touched.
 */
#include "app/file_ricevuti.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/testo_ascii.h"

bool EMidi(const std::string& percorso) {
    if (percorso.empty()) return false;
    const std::string estensione = EstensioneMinuscola(percorso);
    if (estensione != ".mid" && estensione != ".midi" && estensione != ".kar") return false;
    std::error_code errore;
    // With the error_code a failed lookup gives false instead of throwing; a folder named "x.mid"
    // is refused too.
    return std::filesystem::is_regular_file(percorso, errore);
}

std::optional<std::string> PrimoMidiAccettato(const std::vector<std::string>& nomi) {
    const auto trovato = std::find_if(nomi.begin(), nomi.end(), EMidi);
    if (trovato == nomi.end()) return std::nullopt;
    return *trovato;
}
