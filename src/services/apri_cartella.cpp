#include <filesystem>
#include <system_error>

#include "services/apri_cartella.h"
#include "platform/nomi_percorso.h"
#include "platform/processo.h"
#include "platform/processo_staccato.h"

namespace {

std::string ultimaCartellaAperta;

}  // namespace

void ApriCartellaFile(const std::string& percorso, bool forza) {
    try {
        std::error_code errore;
        if (percorso.empty() || !std::filesystem::exists(percorso, errore)) return;
        // Absolute, so the folder never reads as an option or a URL to the opener.
        const std::string assoluto = std::filesystem::absolute(percorso).string();
        const std::string cartella(CartellaInPercorso(assoluto));
        if (!forza && !ultimaCartellaAperta.empty() && cartella == ultimaCartellaAperta) return;

        const std::string apritore = platform::CercaEseguibile("xdg-open");
        if (apritore.empty()) return;
        // xdg-open may stay in the foreground for as long as the file manager it started
        // lives: it is never waited for nor stopped, and lives on its own.
        std::string motivo;
        if (!platform::AvviaStaccato(apritore, {cartella}, motivo)) return;
        ultimaCartellaAperta = cartella;
    } catch (...) {
        // Revealing a folder is a convenience: any failure leaves things as they were.
    }
}

void AzzeraUltimaCartellaAperta() { ultimaCartellaAperta.clear(); }
