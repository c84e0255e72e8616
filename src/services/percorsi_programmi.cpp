#include "services/percorsi_programmi.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/cartelle_sistema.h"
#include "platform/dialoghi.h"
#include "platform/processo.h"
#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

std::string PathFFmpeg;
std::string PathFFprobe;
std::string PathFFplay;
std::string PathFluidsynth;

namespace {

// A probe that never ends must not hold the start of the program for ever.
constexpr uint64_t kLimiteSondaMs = 30000;

const char* const kCrLf = "\r\n";

std::string ConBarra(std::string cartella) {
    if (!cartella.empty() && cartella.back() != '/') cartella += '/';
    return cartella;
}

std::string Espanso(const fs::path& percorso) {
    std::error_code errore;
    fs::path assoluto = fs::absolute(percorso, errore);
    if (errore) assoluto = percorso;
    return assoluto.lexically_normal().string();
}

// A file that exists, links followed; a folder of that name is no program.
bool FilePresente(const std::string& percorso) {
    std::error_code errore;
    return !percorso.empty() && fs::exists(percorso, errore) && !fs::is_directory(percorso, errore);
}

bool NomeFFmpeg(const std::string& nome) {
    const std::string minuscolo = MinuscoleAscii(nome);
    return minuscolo == "ffmpeg" || minuscolo == "ffmpeg.exe";
}

bool SottoCartella(const std::string& percorso, const std::string& cartella) {
    if (cartella.empty()) return false;
    std::error_code errore;
    const fs::path file = fs::weakly_canonical(percorso, errore);
    if (errore) return false;
    const fs::path base = fs::weakly_canonical(cartella, errore);
    if (errore) return false;
    const std::string f = file.string();
    const std::string b = ConBarra(base.string());
    return f.size() > b.size() && f.compare(0, b.size(), b) == 0;
}

void MostraMancante(const std::string& testo) { platform::MostraMessaggio(testo); }

}  // namespace

TCartelleDipendenze CartelleDipendenze() {
    TCartelleDipendenze cartelle;
    const std::string e = platform::CartellaEseguibile();
    if (e.empty()) return cartelle;
    cartelle.Eseguibile = ConBarra(Espanso(e));
    cartelle.Risorse = ConBarra(Espanso(platform::CartellaRisorse()));
    cartelle.Bundle = ConBarra(Espanso(fs::path(e) / ".."));
    return cartelle;
}

std::string EseguibileInCartella(const std::string& cartella, const std::string& nome) {
    if (cartella.empty() || cartella.front() != '/' || nome.empty()) return "";
    const std::string percorso = ConBarra(cartella) + nome;
    return FilePresente(percorso) ? Espanso(percorso) : "";
}

bool SupportaDrawtext(const std::string& ffmpeg, const std::string& filtro) {
    try {
        if (!FilePresente(ffmpeg)) return false;
        platform::OpzioniAttesa attesa;
        attesa.limiteMs = kLimiteSondaMs;
        const platform::RisultatoProgramma risultato =
            platform::EseguiProgramma(ffmpeg, {"-nostdin", "-hide_banner", "-filters"}, {}, attesa);
        if (!risultato.avviato || risultato.esito != platform::EsitoAttesa::Finito) return false;
        return risultato.uscita.find(" " + filtro + " ") != std::string::npos;
    } catch (...) {
        return false;
    }
}

std::string CercaInPath(const std::string& nome) {
    std::vector<std::string> trovati;
    for (const std::string& voce : platform::VociPathAssolute()) {
        const std::string percorso = ConBarra(voce) + nome;
        if (FilePresente(percorso)) trovati.push_back(Espanso(percorso));
    }
    if (trovati.empty()) return "";
    if (NomeFFmpeg(nome)) {
        for (const std::string& percorso : trovati) {
            if (SupportaDrawtext(percorso)) return percorso;
        }
    }
    return trovati.front();
}

std::string CercaEseguibileDipendenza(const std::string& nome, const TCartelleDipendenze& cartelle) {
    const std::string contenitore =
        cartelle.Bundle.empty() ? std::string() : ConBarra(Espanso(fs::path(cartelle.Bundle) / ".."));
    for (const std::string* cartella : {&cartelle.Eseguibile, &cartelle.Risorse, &cartelle.Bundle, &contenitore}) {
        std::string trovato = EseguibileInCartella(*cartella, nome);
        if (!trovato.empty()) return trovato;
    }
    return CercaInPath(nome);
}

bool ConfiguraPercorsiDipendenze(const TCartelleDipendenze& cartelle) {
    PathFFmpeg = CercaEseguibileDipendenza("ffmpeg", cartelle);
    PathFFprobe = CercaEseguibileDipendenza("ffprobe", cartelle);
    PathFFplay = CercaEseguibileDipendenza("ffplay", cartelle);
    PathFluidsynth = CercaEseguibileDipendenza("fluidsynth", cartelle);

    const std::string& e = cartelle.Eseguibile;
    bool mancante = false;
    if (PathFFmpeg.empty()) {
        MostraMancante("ERRORE PACCHETTO: Impossibile trovare il motore video FFmpeg in:" + std::string(kCrLf) + e);
        mancante = true;
    }
    if (PathFluidsynth.empty()) {
        MostraMancante("ERRORE PACCHETTO: Impossibile trovare il motore audio FluidSynth in:" + std::string(kCrLf) + e +
                       kCrLf + "Verifica che sia stato incluso nel setup di installazione.");
        mancante = true;
    }
    if (PathFFprobe.empty()) {
        MostraMancante("ERRORE PACCHETTO: Impossibile trovare il motore FFprobe in:" + std::string(kCrLf) + e);
        mancante = true;
    }
    if (PathFFplay.empty()) {
        MostraMancante("ERRORE PACCHETTO: Impossibile trovare il motore FFplay in:" + std::string(kCrLf) + e);
        mancante = true;
    }
    if (!mancante) return true;
    // The working folder is not listed: it is not searched.
    MostraMancante("Percorso dell'eseguibile controllato:" + std::string(kCrLf) + e + kCrLf +
                   "Risorse del bundle controllate:" + kCrLf + cartelle.Risorse + kCrLf +
                   "Cartella del bundle controllata:" + kCrLf + cartelle.Bundle);
    return false;
}

void TerminaPerErrorePacchetto() {
    platform::MostraMessaggio("L'applicazione contiene errori di pacchettizzazione e verrà chiusa.");
    std::exit(kCodiceUscitaErrorePacchetto);
}

std::string RisolviPercorsoEseguibile(const std::string& configurato, const std::string& nome) {
    if (!configurato.empty() && configurato.front() == '/' && FilePresente(configurato)) return configurato;
    if (nome.empty() || nome.find('/') != std::string::npos) return configurato;
    std::vector<std::string> cartelle = {platform::CartellaEseguibile(), "/usr/bin", "/usr/local/bin",
                                         "/opt/homebrew/bin", "/snap/bin"};
    for (std::string& voce : platform::VociPathAssolute()) cartelle.push_back(std::move(voce));
    for (const std::string& cartella : cartelle) {
        if (cartella.empty()) continue;
        const std::string percorso = ConBarra(cartella) + nome;
        if (FilePresente(percorso)) return percorso;
    }
    return configurato;
}

bool AssicuraEseguibile(const std::string& percorso) {
    if (!FilePresente(percorso)) return false;
    const TCartelleDipendenze cartelle = CartelleDipendenze();
    if (SottoCartella(percorso, cartelle.Eseguibile) || SottoCartella(percorso, cartelle.Risorse)) {
        chmod(percorso.c_str(), 0755);
    }
    return true;
}

void AzzeraPercorsiDipendenze() {
    PathFFmpeg.clear();
    PathFFprobe.clear();
    PathFFplay.clear();
    PathFluidsynth.clear();
}
