#include "services/cartelle.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/cartelle_sistema.h"
#include "platform/file_binario.h"

namespace fs = std::filesystem;

namespace {

constexpr double kGiorniMassimiLog = 30.0;
constexpr std::uintmax_t kByteMassimiLog = 3145728;  // 3 MiB

// One answer kept for the run. The first computation happens on the GUI thread at start-up,
// but a worker that writes a log may be the first to ask for the log folder.
struct TRispostaDellaCorsa {
    std::mutex guardia;
    std::string valore;
};

TRispostaDellaCorsa gDati;
TRispostaDellaCorsa gLog;
TRispostaDellaCorsa gIni;

// An empty answer (no home known) is not kept, so a later call tries again.
std::string Ricorda(TRispostaDellaCorsa& risposta, std::string (*calcola)()) {
    std::lock_guard<std::mutex> blocco(risposta.guardia);
    if (risposta.valore.empty()) risposta.valore = calcola();
    return risposta.valore;
}

std::string ConBarra(std::string cartella) {
    if (!cartella.empty() && cartella.back() != '/') cartella += '/';
    return cartella;
}

bool ECartella(const std::string& percorso) {
    std::error_code ec;
    return fs::is_directory(percorso, ec);
}

bool CreaCartella(const std::string& cartella) {
    std::error_code ec;
    fs::create_directories(cartella, ec);
    return !ec && ECartella(cartella);
}

// The folder is accepted once an empty file could be written and closed in it.
bool ProvaScrittura(const std::string& cartella) {
    if (!CreaCartella(cartella)) return false;
    const std::string prova = cartella + ".prova_scrittura.tmp";
    bool scritto = false;
    {
        std::ofstream file(prova, std::ios::binary | std::ios::trunc);
        if (file.is_open()) {
            file.close();
            scritto = !file.fail();
        }
    }
    std::error_code ec;
    fs::remove(prova, ec);
    return scritto;
}

std::string CalcolaCartellaDati() {
    const std::string musica = CartellaMusicaUtente();
    if (!musica.empty()) {
        const std::string candidata = musica + "Tobrisa/";
        if (ProvaScrittura(candidata)) return candidata;
    }
    return CartellaHomeUtente();
}

bool DaEliminare(const fs::directory_entry& voce, fs::file_time_type adesso) {
    std::error_code ec;
    const fs::file_time_type modifica = voce.last_write_time(ec);
    if (!ec) {
        const std::chrono::duration<double, std::ratio<86400>> eta = adesso - modifica;
        if (eta.count() > kGiorniMassimiLog) return true;
    }
    const std::uintmax_t dimensione = voce.file_size(ec);
    return !ec && dimensione > kByteMassimiLog;
}

// Not recursive: files in subfolders are left alone. Any error while listing just ends it.
void PurgaCartellaLog(const std::string& cartella) {
    const fs::file_time_type adesso = fs::file_time_type::clock::now();
    std::error_code ec;
    std::vector<fs::path> daEliminare;
    for (fs::directory_iterator it(cartella, ec), fine; !ec && it != fine; it.increment(ec)) {
        std::error_code ecTipo;
        if (it->is_directory(ecTipo) || ecTipo) continue;
        if (DaEliminare(*it, adesso)) daEliminare.push_back(it->path());
    }
    for (const fs::path& file : daEliminare) {
        std::error_code ecRimozione;
        fs::remove(file, ecRimozione);
    }
}

std::string CalcolaCartellaLog() {
    const std::string dati = CartellaDatiZor();
    if (dati == CartellaHomeUtente()) return dati;  // never purge the home folder
    const std::string log = dati + "log/";
    if (!CreaCartella(log)) return dati;
    PurgaCartellaLog(log);
    return log;
}

// Copied byte for byte into a new file that appears only when complete, so a failed copy
// leaves no half file that a later run would take for the settings.
void CopiaIniLegacy(const std::string& legacy, const std::string& nuovo) {
    std::vector<uint8_t> contenuto;
    if (platform::LeggiFileBinario(legacy, contenuto)) platform::ScriviFileBinario(nuovo, contenuto);
}

std::string CalcolaPercorsoIni() {
    const std::string home = CartellaHomeUtente();
    if (home.empty()) return {};
    const std::string dati = CartellaDatiZor();
    const std::string legacy = home + "tobrisa.ini";
    if (dati == home) return legacy;
    const std::string nuovo = dati + "tobrisa_" + SuffissoSistema() + ".ini";
    std::error_code ec;
    if (!fs::exists(nuovo, ec) && !ec && fs::is_regular_file(legacy, ec)) CopiaIniLegacy(legacy, nuovo);
    return nuovo;
}

}  // namespace

std::string SuffissoSistema() { return "lin"; }

std::string CartellaHomeUtente() { return ConBarra(platform::CartellaHome()); }

std::string CartellaMusicaUtente() {
    const std::string home = CartellaHomeUtente();
    if (home.empty()) return {};
    // xdg-user-dirs points a disabled folder at home itself: that is no Music folder.
    std::string xdg = ConBarra(platform::CartellaMusica());
    if (xdg == home) xdg.clear();
    for (const std::string& candidata : {xdg, home + "Music/", home + "Musica/"}) {
        if (!candidata.empty() && ECartella(candidata)) return candidata;
    }
    return {};
}

std::string CartellaDatiZor() { return Ricorda(gDati, CalcolaCartellaDati); }

std::string CartellaLogZor() { return Ricorda(gLog, CalcolaCartellaLog); }

std::string PercorsoIniPrincipale() { return Ricorda(gIni, CalcolaPercorsoIni); }

void AzzeraCartelleZor() {
    for (TRispostaDellaCorsa* risposta : {&gDati, &gLog, &gIni}) {
        std::lock_guard<std::mutex> blocco(risposta->guardia);
        risposta->valore.clear();
    }
}
