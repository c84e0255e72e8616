#include "soundfonts/sfz_attacco_corto.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>

#include "services/cartelle.h"
#include "soundfonts/stato_config.h"
#include "services/log_diagnosi.h"
#include "platform/file_binario.h"
#include "platform/formato_numeri.h"
#include "platform/md5.h"
#include "platform/righe_testo.h"
#include "platform/sostituzione_sicura.h"
#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

namespace {

std::string Ritaglia(const std::string& testo) {
    const auto spazio = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto inizio = std::find_if_not(testo.begin(), testo.end(), spazio);
    const auto fine = std::find_if_not(testo.rbegin(), testo.rend(), spazio).base();
    return inizio < fine ? std::string(inizio, fine) : std::string();
}

std::string Barre(std::string testo) {
    std::replace(testo.begin(), testo.end(), '\\', '/');
    return testo;
}

std::string ConBarraFinale(std::string cartella) {
    if (cartella.empty() || cartella.back() != '/') cartella += '/';
    return cartella;
}

// The cache names of one version of the bank (path, size, time).
struct TFileCache {
    std::string Copia;
    std::string Marcatore;
};

TFileCache FileCache(const std::string& espanso) {
    struct stat info {};
    if (stat(espanso.c_str(), &info) != 0) throw std::runtime_error("stat " + espanso);
    const std::string chiave = platform::Md5DiTesto(espanso + "|" + std::to_string(info.st_size) + "|" +
                                                    std::to_string(static_cast<int64_t>(info.st_mtime)) + "|a" + "1");
    const std::string cartella = CartellaDatiZor() + "sfz_attacco/";
    fs::create_directories(cartella);
    return {cartella + chiave + ".sfz", cartella + chiave + ".nulla"};
}

std::string Marca(const TFileCache& cache, const std::string& banco) {
    std::ofstream(cache.Marcatore, std::ios::binary | std::ios::trunc);
    return banco;
}

// The bank's "default_path=" line, split into the text through the opcode, its value and the
// rest of the line (a further opcode on the same line).
struct TCartellaPredefinita {
    int64_t Riga = -1;
    std::string Testa;
    std::string Coda;
};

TCartellaPredefinita CercaCartellaPredefinita(const std::vector<std::string>& righe, std::string& cartella) {
    TCartellaPredefinita d;
    for (size_t r = 0; r < righe.size() && d.Riga < 0; ++r) {
        const size_t pos = righe[r].find("default_path=");
        if (pos == std::string::npos) continue;
        d.Riga = static_cast<int64_t>(r);
        d.Testa = righe[r].substr(0, pos + 13);
        std::string valore = righe[r].substr(pos + 13);
        const size_t uguale = valore.find('=');
        if (uguale != std::string::npos) {
            const size_t blank = valore.find_last_of(" \t", uguale);
            const size_t taglio = blank == std::string::npos ? 0 : blank;
            d.Coda = valore.substr(taglio);
            valore = valore.substr(0, taglio);
        }
        valore = Barre(Ritaglia(valore));
        cartella = ConBarraFinale(PercorsoAssolutoSfz(valore) ? valore : cartella + valore);
    }
    return d;
}

struct TRegione {
    size_t Riga = 0;
    size_t FineCampione = 0;  // just after ".wav" in the line
    std::string Campione;     // the path the sample is measured at
};

std::vector<TRegione> Regioni(const std::vector<std::string>& righe, const std::string& cartella) {
    std::vector<TRegione> regioni;
    for (size_t r = 0; r < righe.size(); ++r) {
        const std::string& riga = righe[r];
        const size_t pos = riga.find("sample=");
        if (pos == std::string::npos) continue;
        if (pos > 0 && riga[pos - 1] != '\t' && riga[pos - 1] != ' ' && riga[pos - 1] != '>') continue;
        const size_t inizio = pos + 7;
        const size_t wav = MinuscoleAscii(riga).find(".wav", inizio);
        if (wav == std::string::npos) continue;
        const std::string campione = Barre(riga.substr(inizio, wav + 4 - inizio));
        regioni.push_back({r, wav + 4, PercorsoAssolutoSfz(campione) ? campione : cartella + campione});
    }
    return regioni;
}

// True when at least half of the probed samples (about 24, spread over the bank) are slow.
bool AttaccoLento(const std::vector<TRegione>& regioni, TMemoAttacchi& memo, const std::string& nome) {
    const size_t passo = std::max<size_t>(regioni.size() / 24, 1);
    int64_t sonde = 0;
    int64_t lente = 0;
    for (size_t i = 0; i < regioni.size(); i += passo) {
        int64_t offset = 0;
        ++sonde;
        if (AttaccoCampioneMemo(regioni[i].Campione, offset, memo) > 0.0) ++lente;
    }
    if (2 * lente >= sonde) return true;
    LogDiagnosi("banco SFZ " + nome + ": attacco gia' netto (" + std::to_string(lente) + " campioni su " +
                std::to_string(sonde) + " lenti), nessuna copia");
    return false;
}

// Points the copy's samples at the bank's sample folder, whatever folder the copy lies in.
void ImpostaCartellaAssoluta(std::vector<std::string>& righe, const TCartellaPredefinita& d, const std::string& cartella) {
    if (d.Riga >= 0) {
        righe[static_cast<size_t>(d.Riga)] = d.Testa + cartella + d.Coda;
        return;
    }
    const auto controllo = std::find_if(righe.begin(), righe.end(),
                                        [](const std::string& r) { return r.find("<control>") != std::string::npos; });
    if (controllo != righe.end()) {
        righe.insert(controllo + 1, "default_path=" + cartella);
    } else {
        righe.insert(righe.begin(), {"<control>", "default_path=" + cartella});
    }
}

bool Variabili(const std::vector<std::string>& righe) {
    return std::any_of(righe.begin(), righe.end(), [](const std::string& r) {
        const std::string m = MinuscoleAscii(r);
        return m.find("#include") != std::string::npos || m.find("#define") != std::string::npos ||
               r.find('$') != std::string::npos;
    });
}

std::string Riscrivi(const std::string& banco, const std::string& espanso, const TFileCache& cache) {
    std::vector<uint8_t> byte;
    if (!platform::LeggiFileBinario(espanso, byte)) throw std::runtime_error("lettura " + espanso);
    std::vector<std::string> righe = platform::RigheLf(byte);
    if (Variabili(righe)) return Marca(cache, banco);
    std::string cartella = ConBarraFinale(Barre(fs::path(espanso).parent_path().string()));
    const TCartellaPredefinita predefinita = CercaCartellaPredefinita(righe, cartella);
    const std::vector<TRegione> regioni = Regioni(righe, cartella);
    const std::string nome = fs::path(espanso).filename().string();
    TMemoAttacchi memo;
    if (regioni.empty() || !AttaccoLento(regioni, memo, nome)) return Marca(cache, banco);
    int64_t riscritte = 0;
    double somma = 0.0;
    for (const TRegione& regione : regioni) {
        int64_t offset = 0;
        const double attacco = AttaccoCampioneMemo(regione.Campione, offset, memo);
        if (attacco <= 0.0 || offset <= 0) continue;
        righe[regione.Riga].insert(regione.FineCampione, " offset=" + std::to_string(offset) + " ampeg_attack=0.003");
        ++riscritte;
        somma += attacco;
    }
    if (riscritte == 0) return Marca(cache, banco);
    ImpostaCartellaAssoluta(righe, predefinita, cartella);
    std::string testo;
    for (const std::string& r : righe) testo += r + "\n";
    std::string messaggio;
    if (!platform::SostituisciFileConTesto(cache.Copia, testo, messaggio)) throw std::runtime_error(messaggio);
    LogDiagnosi("banco SFZ " + nome + ": attacco lento, copia con offset su " + std::to_string(riscritte) +
                " regioni (media " + platform::FormatFloat("0.00", somma / static_cast<double>(riscritte)) + " s)");
    return cache.Copia;
}

}  // namespace

std::string PreparaSfzAttaccoCorto(const std::string& Banco) {
    try {
        std::error_code ec;
        if (!StatoConfigManager.AttaccoSfzAttivoGlobale || EstensioneMinuscola(Banco) != ".sfz" ||
            !fs::is_regular_file(Banco, ec))
            return Banco;
        const std::string espanso = fs::absolute(Banco).lexically_normal().string();
        const TFileCache cache = FileCache(espanso);
        if (fs::exists(cache.Copia, ec)) return cache.Copia;
        if (fs::exists(cache.Marcatore, ec)) return Banco;
        return Riscrivi(Banco, espanso, cache);
    } catch (const std::exception& e) {
        LogDiagnosi(std::string("banco SFZ attacco lento: errore ") + e.what());
        return Banco;
    }
}
