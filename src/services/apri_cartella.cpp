#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "services/apri_cartella.h"
#include "platform/processo.h"

namespace {

std::string ultimaCartellaAperta;

// Openers still running. xdg-open may stay in the foreground for as long as the file
// manager it started lives, so it is never waited for and never stopped by us: finished
// ones are let go at the next call, and those still running at exit are left to run (the
// list is deliberately never destroyed, since destroying a Processo stops its child).
std::vector<std::unique_ptr<platform::Processo>>& ApritoriInCorso() {
    static auto* apritori = new std::vector<std::unique_ptr<platform::Processo>>();
    return *apritori;
}

void CongedaApritoriFiniti() {
    auto& apritori = ApritoriInCorso();
    std::erase_if(apritori, [](const std::unique_ptr<platform::Processo>& p) { return !p->InEsecuzione(); });
}

}  // namespace

void ApriCartellaFile(const std::string& percorso, bool forza) {
    try {
        std::error_code errore;
        if (percorso.empty() || !std::filesystem::exists(percorso, errore)) return;
        // Absolute, so the folder never reads as an option or a URL to the opener.
        const std::string assoluto = std::filesystem::absolute(percorso).string();
        const std::string cartella = assoluto.substr(0, assoluto.rfind('/') + 1);
        if (!forza && !ultimaCartellaAperta.empty() && cartella == ultimaCartellaAperta) return;

        CongedaApritoriFiniti();
        const std::string apritore = platform::CercaEseguibile("xdg-open");
        if (apritore.empty()) return;
        platform::OpzioniProcesso opzioni;
        opzioni.catturaUscita = false;
        auto processo = std::make_unique<platform::Processo>();
        if (!processo->Avvia(apritore, {cartella}, opzioni)) return;
        ApritoriInCorso().push_back(std::move(processo));
        ultimaCartellaAperta = cartella;
    } catch (...) {
        // Revealing a folder is a convenience: any failure leaves things as they were.
    }
}

void AzzeraUltimaCartellaAperta() { ultimaCartellaAperta.clear(); }
