#include "audio/sfz/sfz_testo.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/file_binario.h"
#include "platform/testo_ascii.h"

namespace {

// No real bank names a variable longer; a longer "#define" is a warning.
constexpr size_t kNomeMassimo = 64;

enum class Livello { Nessuno, Controllo, Globale, Master, Gruppo, Regione, Ignorato };

// The opcodes of one inherited header, shared by the regions under it, and their bytes.
struct Ereditato {
    std::shared_ptr<TListaOpcodeSfz> opcode;
    size_t byte = 0;
};

struct Lettura {
    Lettura(TTestoSfz& t, TAvvisiSfz& a, const std::string& b) : testo(t), avvisi(a), banco(b) {}

    TTestoSfz& testo;
    TAvvisiSfz& avvisi;
    const std::string& banco;
    std::array<Ereditato, 3> ereditati;  // <global>, <master>, <group>
    TListaOpcodeSfz regione;
    size_t byteRegione = 0;
    Livello livello = Livello::Nessuno;
    std::shared_ptr<const std::string> cartellaPredefinita = std::make_shared<const std::string>();
    std::map<std::string, std::string, std::less<>> definizioni;
    size_t nomeMassimo = 0;  // the longest defined name
    int inclusioni = 0;
    std::vector<std::filesystem::path> aperti;  // the file being read and the files that include it
    size_t testoLetto = 0, opcodeEspansi = 0, byteEspansi = 0;
    std::string errore;  // over a limit: the reading stops
};

constexpr size_t kGlobale = 0, kMaster = 1, kGruppo = 2;

void OltreLimite(Lettura& l, const std::string& cosa) {
    if (l.errore.empty()) l.errore = "il banco SFZ supera il limite di " + cosa + ": " + l.banco;
}

// False (the reading stops) once the bank's text is over its budget: the files, includes
// together, and every value that a "$NAME" put in.
bool ContaTesto(Lettura& l, size_t byte) {
    l.testoLetto += byte;
    if (l.testoLetto > kMassimoTestoSfz) OltreLimite(l, std::to_string(kMassimoTestoSfz) + " byte di testo");
    return l.errore.empty();
}

bool Spazio(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool CarattereNome(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$'; }

std::string Ritaglia(std::string_view s) {
    while (!s.empty() && Spazio(s.front())) s.remove_prefix(1);
    while (!s.empty() && Spazio(s.back())) s.remove_suffix(1);
    return std::string(s);
}

// Comments become blanks; line ends inside a block comment stay, so lines keep their count.
std::string SenzaCommenti(std::string_view t) {
    std::string r;
    r.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '/' && i + 1 < t.size() && t[i + 1] == '/') {
            while (i < t.size() && t[i] != '\n') ++i;
            if (i < t.size()) r += '\n';
        } else if (t[i] == '/' && i + 1 < t.size() && t[i + 1] == '*') {
            i += 2;
            while (i < t.size() && !(t[i] == '*' && i + 1 < t.size() && t[i + 1] == '/')) {
                if (t[i] == '\n') r += '\n';
                ++i;
            }
            ++i;
            r += ' ';
        } else {
            r += t[i];
        }
    }
    return r;
}

// Each "$NAME" takes the value of the longest defined name it starts with; one pass, so a
// value that names a variable is not expanded again. Names are short, so a long run of
// name characters costs a few lookups; each value put in counts as text read, so that
// definitions built of definitions cannot double their way past the memory.
std::string Sostituisci(Lettura& l, std::string_view s) {
    if (l.definizioni.empty() || s.find('$') == std::string_view::npos) return std::string(s);
    std::string r;
    for (size_t i = 0; i < s.size();) {
        if (s[i] != '$') {
            r += s[i++];
            continue;
        }
        size_t fine = i + 1;
        while (fine < s.size() && CarattereNome(s[fine]) && s[fine] != '$') ++fine;
        bool trovato = false;
        for (size_t lunghezza = std::min(fine - i, l.nomeMassimo); lunghezza > 1 && !trovato; --lunghezza) {
            const auto it = l.definizioni.find(s.substr(i, lunghezza));
            if (it == l.definizioni.end()) continue;
            if (!ContaTesto(l, it->second.size())) return r;
            r += it->second;
            i += lunghezza;
            trovato = true;
        }
        if (!trovato) r += s[i++];
    }
    return r;
}

size_t Byte(const TOpcodeSfz& op) { return op.Nome.size() + op.Valore.size(); }

// The region takes the inherited headers as they stand; the budget counts their opcodes
// once per region, as the conversion will read them.
void ChiudiRegione(Lettura& l) {
    if (l.livello != Livello::Regione) return;
    size_t opcode = l.regione.size();
    size_t byte = l.byteRegione;
    TRegioneTestoSfz r;
    for (size_t i = 0; i < l.ereditati.size(); ++i) {
        r.Ereditati[i] = l.ereditati[i].opcode;
        if (l.ereditati[i].opcode) opcode += l.ereditati[i].opcode->size();
        byte += l.ereditati[i].byte;
    }
    l.opcodeEspansi += opcode;
    l.byteEspansi += byte;
    if (l.testo.Regioni.size() >= kMassimoRegioniSfz)
        return OltreLimite(l, std::to_string(kMassimoRegioniSfz) + " regioni");
    if (l.opcodeEspansi > kMassimoOpcodeSfz)
        return OltreLimite(l, std::to_string(kMassimoOpcodeSfz) + " opcode (contando quelli ereditati)");
    if (l.byteEspansi > kMassimoByteSfz)
        return OltreLimite(l, std::to_string(kMassimoByteSfz) + " byte di opcode (contando quelli ereditati)");
    r.Opcode = std::move(l.regione);
    r.CartellaPredefinita = l.cartellaPredefinita;
    l.testo.Regioni.push_back(std::move(r));
    l.regione.clear();
    l.byteRegione = 0;
}

// Regions hold the list they saw: one that grows after them grows as a copy.
void Aggiungi(Ereditato& e, TOpcodeSfz op) {
    if (!e.opcode) {
        e.opcode = std::make_shared<TListaOpcodeSfz>();
    } else if (e.opcode.use_count() > 1) {
        e.opcode = std::make_shared<TListaOpcodeSfz>(*e.opcode);
    }
    e.byte += Byte(op);
    e.opcode->push_back(std::move(op));
}

void Azzera(Lettura& l, size_t daLivello) {
    for (size_t i = daLivello; i < l.ereditati.size(); ++i) l.ereditati[i] = {};
}

void Intestazione(Lettura& l, const std::string& letto) {
    ChiudiRegione(l);
    const std::string nome = MinuscoleAscii(letto);
    if (nome == "control") {
        l.livello = Livello::Controllo;
    } else if (nome == "global") {
        l.livello = Livello::Globale;
        Azzera(l, kGlobale);
    } else if (nome == "master") {
        l.livello = Livello::Master;
        Azzera(l, kMaster);
    } else if (nome == "group") {
        l.livello = Livello::Gruppo;
        Azzera(l, kGruppo);
    } else if (nome == "region") {
        l.livello = Livello::Regione;
    } else {
        l.livello = Livello::Ignorato;
        l.avvisi.Aggiungi("intestazione non supportata ignorata: <" + nome + ">");
    }
}

void Opcode(Lettura& l, TOpcodeSfz op) {
    switch (l.livello) {
        case Livello::Nessuno:
            l.avvisi.Aggiungi("opcode fuori da ogni intestazione ignorato: " + op.Nome);
            break;
        case Livello::Controllo:
            if (op.Nome == "default_path") {
                std::replace(op.Valore.begin(), op.Valore.end(), '\\', '/');
                l.cartellaPredefinita = std::make_shared<const std::string>(std::move(op.Valore));
            } else if (!op.Nome.starts_with("label_cc")) {  // a name for an editor, no sound
                l.avvisi.Aggiungi("opcode non supportato ignorato: " + op.Nome);
            }
            break;
        case Livello::Globale: Aggiungi(l.ereditati[kGlobale], std::move(op)); break;
        case Livello::Master: Aggiungi(l.ereditati[kMaster], std::move(op)); break;
        case Livello::Gruppo: Aggiungi(l.ereditati[kGruppo], std::move(op)); break;
        case Livello::Regione:
            l.byteRegione += Byte(op);
            l.regione.push_back(std::move(op));
            break;
        case Livello::Ignorato: break;
    }
}

// Where a value that starts at `inizio` ends: at the next blank that is followed by an
// opcode name and "=", a header or a directive, or at the end of the line. Values may hold
// blanks (sample paths do).
size_t FineValore(std::string_view riga, size_t inizio) {
    for (size_t i = inizio; i < riga.size(); ++i) {
        if (riga[i] == '<') return i;
        if (!Spazio(riga[i])) continue;
        size_t j = i;
        while (j < riga.size() && Spazio(riga[j])) ++j;
        if (j >= riga.size()) return riga.size();
        if (riga[j] == '<' || riga.substr(j, 7) == "#define" || riga.substr(j, 8) == "#include") return i;
        size_t k = j;
        while (k < riga.size() && CarattereNome(riga[k])) ++k;
        if (k > j && k < riga.size() && riga[k] == '=') return i;
        i = j - 1;
    }
    return riga.size();
}

std::string_view Parola(std::string_view riga, size_t& i) {
    while (i < riga.size() && Spazio(riga[i])) ++i;
    const size_t inizio = i;
    while (i < riga.size() && !Spazio(riga[i])) ++i;
    return riga.substr(inizio, i - inizio);
}

void ElaboraFile(Lettura& l, const std::filesystem::path& percorso, int profondita, const std::string& testo);

// The same file however it is named: links and "..", resolved as far as the path exists.
std::filesystem::path Identita(const std::filesystem::path& percorso) {
    std::error_code ec;
    std::filesystem::path r = std::filesystem::weakly_canonical(percorso, ec);
    return ec ? std::filesystem::absolute(percorso, ec).lexically_normal() : r;
}

// A file read while it is still being read would repeat itself until a limit stops it.
void ElaboraInclusione(Lettura& l, const std::filesystem::path& percorso, std::filesystem::path identita, int profondita,
                       const std::string& testo) {
    l.aperti.push_back(std::move(identita));
    ElaboraFile(l, percorso, profondita, testo);
    l.aperti.pop_back();
}

void Includi(Lettura& l, const std::filesystem::path& cartella, const std::string& nome, int profondita) {
    std::string relativo = nome;
    std::replace(relativo.begin(), relativo.end(), '\\', '/');
    const std::filesystem::path percorso = cartella / relativo;
    std::filesystem::path identita = Identita(percorso);
    if (std::find(l.aperti.begin(), l.aperti.end(), identita) != l.aperti.end()) {
        l.avvisi.Aggiungi("include ricorsivo ignorato: " + percorso.string());
        return;
    }
    if (profondita >= kProfonditaInclusioni) {
        l.avvisi.Aggiungi("include troppo annidato ignorato: " + percorso.string());
        return;
    }
    if (++l.inclusioni > kMassimoInclusioni) return OltreLimite(l, std::to_string(kMassimoInclusioni) + " #include");
    std::vector<uint8_t> byte;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(percorso, ec) || std::filesystem::file_size(percorso, ec) > kDimensioneMassimaFileSfz ||
        !platform::LeggiFileBinario(percorso.string(), byte)) {
        l.avvisi.Aggiungi("include mancante o illeggibile ignorato: " + percorso.string());
        return;
    }
    if (std::find(byte.begin(), byte.end(), 0) != byte.end()) {
        l.avvisi.Aggiungi("include non di testo ignorato: " + percorso.string());
        return;
    }
    if (ContaTesto(l, byte.size())) ElaboraInclusione(l, percorso, std::move(identita), profondita + 1,
                                                    std::string(byte.begin(), byte.end()));
}

// A directive at riga[i] ('#'); returns where the line goes on.
size_t Direttiva(Lettura& l, std::string_view riga, size_t i, const std::filesystem::path& file, int profondita) {
    const std::string_view nome = Parola(riga, i);
    if (nome == "#define") {
        const std::string variabile(Parola(riga, i));
        const std::string valore = Sostituisci(l, Parola(riga, i));
        if (variabile.size() < 2 || variabile.size() > kNomeMassimo || variabile.front() != '$' ||
            !std::all_of(variabile.begin() + 1, variabile.end(), [](char c) { return CarattereNome(c) && c != '$'; })) {
            l.avvisi.Aggiungi("#define non valido ignorato: " + variabile);
        } else {
            l.definizioni[variabile] = valore;
            l.nomeMassimo = std::max(l.nomeMassimo, variabile.size());
        }
        return i;
    }
    if (nome == "#include") {
        while (i < riga.size() && Spazio(riga[i])) ++i;
        const size_t chiusa = i < riga.size() && riga[i] == '"' ? riga.find('"', i + 1) : std::string_view::npos;
        if (chiusa == std::string_view::npos) {
            l.avvisi.Aggiungi("#include senza percorso tra virgolette ignorato: " + Ritaglia(riga));
            return riga.size();
        }
        Includi(l, file.parent_path(), Sostituisci(l, riga.substr(i + 1, chiusa - i - 1)), profondita);
        return chiusa + 1;
    }
    l.avvisi.Aggiungi("direttiva non supportata ignorata: " + std::string(nome));
    return riga.size();
}

void ElaboraRiga(Lettura& l, std::string_view riga, const std::filesystem::path& file, int profondita) {
    size_t i = 0;
    while (i < riga.size() && l.errore.empty()) {
        if (Spazio(riga[i])) {
            ++i;
        } else if (riga[i] == '<') {
            const size_t chiusa = riga.find('>', i);
            if (chiusa == std::string_view::npos) {
                l.avvisi.Aggiungi("intestazione senza '>' ignorata: " + Ritaglia(riga.substr(i)));
                return;
            }
            Intestazione(l, Ritaglia(riga.substr(i + 1, chiusa - i - 1)));
            i = chiusa + 1;
        } else if (riga[i] == '#') {
            i = Direttiva(l, riga, i, file, profondita);
        } else {
            size_t j = i;
            while (j < riga.size() && CarattereNome(riga[j])) ++j;
            if (j == i || j >= riga.size() || riga[j] != '=') {
                size_t k = i;
                l.avvisi.Aggiungi("testo non riconosciuto ignorato: " + std::string(Parola(riga, k)));
                i = k;
                continue;
            }
            size_t inizio = j + 1;
            while (inizio < riga.size() && Spazio(riga[inizio])) ++inizio;
            const size_t fine = FineValore(riga, inizio);
            Opcode(l, {Sostituisci(l, riga.substr(i, j - i)), Sostituisci(l, Ritaglia(riga.substr(inizio, fine - inizio)))});
            i = fine;
        }
    }
}

void ElaboraFile(Lettura& l, const std::filesystem::path& percorso, int profondita, const std::string& testo) {
    const std::string pulito = SenzaCommenti(testo);
    std::string_view resto(pulito);
    if (resto.substr(0, 3) == "\xEF\xBB\xBF") resto.remove_prefix(3);
    while (!resto.empty() && l.errore.empty()) {
        const size_t a_capo = resto.find('\n');
        ElaboraRiga(l, resto.substr(0, a_capo), percorso, profondita);
        if (a_capo == std::string_view::npos) break;
        resto.remove_prefix(a_capo + 1);
    }
}

}  // namespace

bool LeggiTestoSfz(const std::string& percorso, TTestoSfz& testo, TAvvisiSfz& avvisi, std::string& errore) {
    testo = {};
    std::vector<uint8_t> byte;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(percorso, ec)) {
        errore = "file SFZ illeggibile: " + percorso;
        return false;
    }
    // By its size first: a file this large is refused without reading it into memory.
    const std::string troppoGrande =
        "il file SFZ e' troppo grande (oltre " + std::to_string(kDimensioneMassimaFileSfz) + " byte): " + percorso;
    const auto dimensione = std::filesystem::file_size(percorso, ec);
    if (!ec && dimensione > kDimensioneMassimaFileSfz) {
        errore = troppoGrande;
        return false;
    }
    if (!platform::LeggiFileBinario(percorso, byte)) {
        errore = "file SFZ illeggibile: " + percorso;
        return false;
    }
    if (byte.size() > kDimensioneMassimaFileSfz) {  // it grew after the look at its size
        errore = troppoGrande;
        return false;
    }
    if (std::find(byte.begin(), byte.end(), 0) != byte.end()) {
        errore = "il file SFZ non e' un testo: " + percorso;
        return false;
    }
    Lettura l{testo, avvisi, percorso};
    if (ContaTesto(l, byte.size())) ElaboraInclusione(l, percorso, Identita(percorso), 0, std::string(byte.begin(), byte.end()));
    ChiudiRegione(l);
    if (l.errore.empty()) return true;
    testo = {};
    errore = l.errore;
    return false;
}
