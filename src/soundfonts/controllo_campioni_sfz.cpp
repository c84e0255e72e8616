#include "soundfonts/controllo_campioni_sfz.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMassimoCampioni = 5;
constexpr size_t kMassimoInclusi = 20;
// No file has a longer path: expanding further, as definitions that double each other
// would, cannot make the sample exist. What is left unexpanded keeps its "$", so the
// reference is not tested.
constexpr size_t kPercorsoMassimo = 4096;

struct TControllo {
    std::vector<std::pair<std::string, std::string>> Definizioni;
    std::vector<std::string> Inclusi;
    std::string CartellaPredefinita;
    std::string Base;  // the bank's folder, with a trailing "/"
    int Provati = 0;
    int Trovati = 0;
};

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string Ritaglia(const std::string& testo) {
    const auto spazio = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto inizio = std::find_if_not(testo.begin(), testo.end(), spazio);
    const auto fine = std::find_if_not(testo.rbegin(), testo.rend(), spazio).base();
    return inizio < fine ? std::string(inizio, fine) : std::string();
}

std::string Senza(std::string testo, char c) {
    testo.erase(std::remove(testo.begin(), testo.end(), c), testo.end());
    return testo;
}

std::string Barre(std::string testo) {
    std::replace(testo.begin(), testo.end(), '\\', '/');
    return testo;
}

bool CarattereNome(char c) { return c == '$' || c == '_' || std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Where a value that starts at `inizio` ends: at the next header, at a blank followed by an
// opcode name and "=", or at the end of the line. Values may hold blanks (file names do).
size_t FineValore(const std::string& riga, size_t inizio) {
    for (size_t i = inizio; i < riga.size(); ++i) {
        if (riga[i] == '<') return i;
        if (!Blank(riga[i])) continue;
        size_t j = i + 1;
        while (j < riga.size() && CarattereNome(riga[j])) ++j;
        if (j > i + 1 && j < riga.size() && riga[j] == '=') return i;
    }
    return riga.size();
}

// The value of the opcode `nome` (lower case) on the line; "" when it has none. A longer
// name that merely ends in `nome` does not count.
std::string Opcode(const std::string& riga, const std::string& nome) {
    const std::string minuscola = MinuscoleAscii(riga);
    const std::string cercato = nome + "=";
    for (size_t pos = minuscola.find(cercato); pos != std::string::npos; pos = minuscola.find(cercato, pos + 1)) {
        if (pos > 0 && CarattereNome(minuscola[pos - 1])) continue;
        const size_t inizio = pos + cercato.size();
        return Ritaglia(riga.substr(inizio, FineValore(riga, inizio) - inizio));
    }
    return "";
}

// The line without its comments; `inCommento` carries a block comment over to the next lines.
std::string SenzaCommenti(std::string riga, bool& inCommento) {
    if (inCommento) {
        const size_t chiusa = riga.find("*/");
        if (chiusa == std::string::npos) return "";
        riga = riga.substr(chiusa + 2);
        inCommento = false;
    }
    const size_t aperta = riga.find("/*");
    if (aperta != std::string::npos) {
        const size_t chiusa = riga.find("*/", aperta + 2);
        if (chiusa != std::string::npos) {
            riga.erase(aperta, chiusa + 2 - aperta);
        } else {
            riga = riga.substr(0, aperta);
            inCommento = true;
        }
    }
    const size_t linea = riga.find("//");
    if (linea != std::string::npos) riga = riga.substr(0, linea);
    return Ritaglia(riga);
}

void Definisci(TControllo& c, const std::string& riga) {
    const std::string resto = Ritaglia(riga.substr(7));
    size_t pos = resto.find(' ');
    if (pos == std::string::npos) pos = resto.find('\t');
    if (pos == std::string::npos || pos == 0 || resto[0] != '$') return;
    const std::string nome = resto.substr(0, pos);
    const std::string valore = Ritaglia(Senza(resto.substr(pos + 1), '"'));
    const auto esistente = std::find_if(c.Definizioni.begin(), c.Definizioni.end(),
                                        [&nome](const auto& d) { return d.first == nome; });
    if (esistente != c.Definizioni.end()) {
        esistente->second = valore;
    } else {
        c.Definizioni.emplace_back(nome, valore);
    }
}

void Includi(TControllo& c, const std::string& riga) {
    std::string resto = Ritaglia(Senza(Ritaglia(riga.substr(8)), '"'));
    if (!resto.empty() && resto[0] == '=') resto = Ritaglia(resto.substr(1));
    if (resto.empty()) return;
    resto = Barre(resto);
    c.Inclusi.push_back(resto[0] == '/' ? resto : c.Base + resto);
}

std::string Espandi(const TControllo& c, std::string v) {
    if (v.find('$') == std::string::npos) return v;
    for (const auto& [nome, valore] : c.Definizioni) {
        for (size_t pos = v.find(nome); pos != std::string::npos; pos = v.find(nome, pos + valore.size())) {
            v.replace(pos, nome.size(), valore);
            if (v.size() > kPercorsoMassimo) return v;
        }
    }
    return v;
}

// An absolute default folder stands on its own; a relative one is taken from the bank's folder.
std::string PercorsoCampione(const TControllo& c, const std::string& v) {
    if (v[0] == '/') return v;
    const std::string cartella =
        !c.CartellaPredefinita.empty() && c.CartellaPredefinita[0] == '/' ? c.CartellaPredefinita : c.Base + c.CartellaPredefinita;
    return fs::path(cartella + v).lexically_normal().string();
}

void ProvaCampione(TControllo& c, const std::string& riga) {
    const std::string v = Espandi(c, Opcode(riga, "sample"));
    if (v.empty() || v[0] == '*' || v.find('$') != std::string::npos) return;
    ++c.Provati;
    std::error_code ec;
    if (fs::exists(PercorsoCampione(c, Barre(v)), ec)) ++c.Trovati;
}

void LeggiRiga(TControllo& c, const std::string& riga, bool conInclusi) {
    const std::string minuscola = MinuscoleAscii(riga);
    if (minuscola.starts_with("#define")) {
        Definisci(c, riga);
        return;
    }
    if (minuscola.starts_with("#include")) {
        if (conInclusi && c.Inclusi.size() < kMassimoInclusi) Includi(c, riga);
        return;
    }
    const std::string cartella = Opcode(riga, "default_path");
    if (!cartella.empty()) c.CartellaPredefinita = Barre(cartella);
    ProvaCampione(c, riga);
}

void LeggiFile(TControllo& c, const std::string& percorso, bool conInclusi) {
    std::error_code ec;
    if (!fs::is_regular_file(percorso, ec)) return;
    std::ifstream f(percorso, std::ios::binary);
    bool inCommento = false;
    std::string grezza;
    while (c.Provati < kMassimoCampioni && c.Trovati == 0 && std::getline(f, grezza)) {
        const std::string riga = SenzaCommenti(grezza, inCommento);
        if (!riga.empty()) LeggiRiga(c, riga, conInclusi);
    }
}

}  // namespace

bool SfzHaCampioni(const std::string& Percorso) {
    try {
        TControllo c;
        const std::string base = fs::absolute(Percorso).lexically_normal().parent_path().string();
        c.Base = base.ends_with('/') ? base : base + "/";
        LeggiFile(c, Percorso, true);
        // The included files count only when the main file names no sample of its own.
        if (c.Provati == 0) {
            for (const std::string& incluso : c.Inclusi) {
                if (c.Trovati >= 1 || c.Provati >= kMassimoCampioni) break;
                LeggiFile(c, incluso, false);
            }
        }
        return c.Provati == 0 || c.Trovati > 0;
    } catch (...) {
        return true;
    }
}
