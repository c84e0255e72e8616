#include "soundfonts/registro_sfz_testo.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <regex>
#include <stdexcept>

#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

namespace {

std::string Rifila(const std::string& testo) {
    const size_t inizio = testo.find_first_not_of(" \t\r\n");
    if (inizio == std::string::npos) return {};
    return testo.substr(inizio, testo.find_last_not_of(" \t\r\n") - inizio + 1);
}

bool Commentata(const std::string& riga) {
    const size_t inizio = riga.find_first_not_of(" \t");
    return inizio != std::string::npos && riga.compare(inizio, 2, "//") == 0;
}

std::string CampioneAssoluto(const std::string& riga, size_t fineEtichetta, const std::string& cartellaSfz) {
    static const std::regex altroOpcode(R"(\s+[a-zA-Z_][a-zA-Z0-9_]*\s*=)");
    std::string valore = Rifila(riga.substr(fineEtichetta));
    if (std::regex_search(valore, altroOpcode) || valore.find('$') != std::string::npos) {
        throw std::runtime_error("sample con sintassi complessa: percorso MIDI precedente conservato");
    }
    if (valore.size() > 1 && valore.front() == '"' && valore.back() == '"') valore = valore.substr(1, valore.size() - 2);
    std::replace(valore.begin(), valore.end(), '\\', '/');
    const fs::path percorso = valore.starts_with("/") ? fs::path(valore)
                                                      : fs::absolute(fs::path(cartellaSfz) / valore).lexically_normal();
    std::error_code errore;
    if (!fs::is_regular_file(percorso, errore)) throw std::runtime_error("sample non trovato: " + valore);
    return percorso.string();
}

// Every "//" comment of the text blanked, so positions stay where they were.
std::string SenzaCommenti(std::string testo) {
    for (size_t p = testo.find("//"); p != std::string::npos; p = testo.find("//", p)) {
        const size_t fine = std::min(testo.find('\n', p), testo.size());
        std::fill(testo.begin() + static_cast<std::ptrdiff_t>(p), testo.begin() + static_cast<std::ptrdiff_t>(fine), ' ');
        p = fine;
    }
    return testo;
}

// The opcode's value written in a header body, if any.
struct TValoreCorpo {
    bool Scritto = false;
    int32_t Valore = 0;
    size_t Posizione = 0;  // of the number in the body
    size_t Lunghezza = 0;
};

// False when the body cannot be read.
bool LeggiCorpo(const std::string& corpo, bool tune, TValoreCorpo& letto) {
    static const std::regex trasponi(R"((^|\s)transpose\s*=\s*([+-]?[0-9]+))", std::regex::icase);
    static const std::regex accorda(R"((^|\s)tune\s*=\s*([+-]?[0-9]+))", std::regex::icase);
    const std::string pulito = SenzaCommenti(corpo);
    std::smatch trovato;
    letto = {};
    if (!std::regex_search(pulito, trovato, tune ? accorda : trasponi)) {
        std::string compatto = MinuscoleAscii(pulito);
        compatto.erase(std::remove_if(compatto.begin(), compatto.end(), [](unsigned char c) { return std::isspace(c); }),
                       compatto.end());
        return !(tune && compatto.find("tune=") != std::string::npos);
    }
    const std::string numero = trovato.str(2);
    const char* inizio = numero.data() + (numero[0] == '+' ? 1 : 0);
    const auto esito = std::from_chars(inizio, numero.data() + numero.size(), letto.Valore);
    if (esito.ec != std::errc() || esito.ptr != numero.data() + numero.size()) return false;
    letto.Posizione = static_cast<size_t>(trovato.position(2));
    letto.Lunghezza = numero.size();
    const size_t dopo = letto.Posizione + letto.Lunghezza;
    if (tune && dopo < pulito.size() && std::string_view(" \t\r\n").find(pulito[dopo]) == std::string_view::npos) {
        return false;
    }
    // The text before the rest is there: "^" must not match where the first number ended.
    if (std::regex_search(pulito.begin() + static_cast<std::ptrdiff_t>(dopo), pulito.end(), tune ? accorda : trasponi,
                          std::regex_constants::match_prev_avail)) {
        return false;
    }
    letto.Scritto = true;
    return true;
}

struct TTestata {
    size_t Inizio = 0;
    size_t Fine = 0;  // just after the ">"
    std::string Nome;
};

std::vector<TTestata> Testate(const std::string& testo) {
    static const std::regex testata("<(global|master|group|region|control)>", std::regex::icase);
    std::vector<TTestata> testate;
    for (auto it = std::sregex_iterator(testo.begin(), testo.end(), testata); it != std::sregex_iterator(); ++it) {
        const size_t inizio = static_cast<size_t>(it->position(0));
        testate.push_back({inizio, inizio + static_cast<size_t>(it->length(0)), MinuscoleAscii(it->str(1))});
    }
    return testate;
}

}  // namespace

std::vector<std::string> RiscriviCampioniSfz(const std::vector<std::string>& righe, const std::string& cartellaSfz) {
    std::string tutto;
    for (const std::string& riga : righe) tutto += MinuscoleAscii(riga) + '\n';
    if (tutto.find("#include") != std::string::npos || tutto.find("#define") != std::string::npos ||
        tutto.find("default_path") != std::string::npos) {
        throw std::runtime_error("SFZ con include/macro/default_path: percorso MIDI precedente conservato");
    }
    std::vector<std::string> riscritte = righe;
    for (std::string& riga : riscritte) {
        const size_t etichetta = MinuscoleAscii(riga).find("sample=");
        if (etichetta == std::string::npos || Commentata(riga)) continue;
        const size_t fine = etichetta + 7;
        riga = riga.substr(0, fine) + CampioneAssoluto(riga, fine, cartellaSfz);
    }
    return riscritte;
}

std::optional<std::string> SpostaRegioniSfz(const std::string& testo, bool tune, int32_t spostamento,
                                            int32_t& regioni) {
    regioni = 0;
    const std::vector<TTestata> testate = Testate(testo);
    if (testate.empty()) return testo;
    std::string uscita = testo.substr(0, testate.front().Inizio);
    int32_t globale = 0, master = 0, gruppo = 0;
    for (size_t h = 0; h < testate.size(); ++h) {
        const TTestata& t = testate[h];
        const size_t fineCorpo = h + 1 < testate.size() ? testate[h + 1].Inizio : testo.size();
        std::string corpo = testo.substr(t.Fine, fineCorpo - t.Fine);
        TValoreCorpo letto;
        if (t.Nome != "control" && !LeggiCorpo(corpo, tune, letto)) return std::nullopt;
        if (t.Nome == "global") {
            globale = master = gruppo = letto.Scritto ? letto.Valore : 0;
        } else if (t.Nome == "master") {
            master = gruppo = letto.Scritto ? letto.Valore : globale;
        } else if (t.Nome == "group") {
            gruppo = letto.Scritto ? letto.Valore : master;
        } else if (t.Nome == "region") {
            ++regioni;
            const std::string nuovo = std::to_string((letto.Scritto ? letto.Valore : gruppo) + spostamento);
            if (letto.Scritto) {
                corpo.replace(letto.Posizione, letto.Lunghezza, nuovo);
            } else {
                corpo = (tune ? " tune=" : " transpose=") + nuovo + " " + corpo;
            }
        }
        uscita += "<" + t.Nome + ">" + corpo;
    }
    return uscita;
}
