/*
 * Writes simple .sfz banks for folders of note-named samples that no known bank covers.
 * GeneraSfzAutomatici turns the known banks into sets of covered folders, scans the tree, folds
 * layer and round-robin folders into the instrument folder above them, and drops the folders that
 * CartellaLibera refuses. The rest goes through VociStrumento, which reads note, layer and round
 * robin from the names, then TestoSfz and ScriviEsclusivo. Bank coverages stay in the global
 * StatoSfzAutomatici between searches, without a lock, so calls belong on one thread. Folders are
 * matched by lower-cased path.
 */
#include "soundfonts/sfz_automatici.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "platform/cede_ui.h"
#include "platform/file_semplici.h"
#include "platform/nomi_percorso.h"
#include "platform/testo_ascii.h"
#include "soundfonts/qualita_sfz.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kProfonditaMassima = 24;
// Counts the folders that hold samples, not the folders visited, because the scan tests the length
// of its result list.
constexpr size_t kMassimoCartelle = 20000;

// Compared with whole lower-case tokens: "Cello rel C4" is left out, while "release1" is one token
// and does not match.
const std::set<std::string> kParoleEscluse = {
    "noise", "noises", "release", "releases", "rel",   "fx",     "sfx",   "gliss",  "glissando", "fret",    "frets",
    "mute",  "muted",  "rattle",  "slide",    "scrape", "click", "clicks", "keyoff", "breath",  "pedal",     "harmonic"};

using TInsiemeCartelle = std::set<std::string>;

// A trailing "/" would make filename() empty and parent_path() return the folder itself. The lone
// "/" is kept.
std::string SenzaSeparatore(std::string percorso) {
    while (percorso.size() > 1 && percorso.back() == '/') percorso.pop_back();
    return percorso;
}

std::string Chiave(const std::string& cartella) { return MinuscoleAscii(SenzaSeparatore(cartella)); }

std::string Genitore(const std::string& cartella) { return fs::path(SenzaSeparatore(cartella)).parent_path().string(); }

std::string NomeCartella(const std::string& cartella) {
    return fs::path(SenzaSeparatore(cartella)).filename().string();
}

bool Cifre(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects digits only, and reads the first nine at most, so the result cannot exceed 999999999 and
// int32_t never overflows.
int32_t Numero(const std::string& cifre) {
    int32_t n = 0;
    for (const char c : cifre.substr(0, 9)) n = n * 10 + (c - '0');
    return n;
}

// The folder and its ancestors up to and including the root. A folder already in the set
// brought its ancestors with it.
void AggiungiConAntenati(TInsiemeCartelle& insieme, const std::string& cartella, const std::string& radice) {
    const std::string chiaveRadice = Chiave(radice);
    std::string c = SenzaSeparatore(cartella);
    // With root /s, the folder /s/a/b adds /s/a/b, /s/a and /s. The length test ends the climb for
    // a folder outside the root, whose ancestors never equal the root's key.
    for (std::string k = Chiave(c); k.size() >= chiaveRadice.size(); k = Chiave(c)) {
        if (!insieme.insert(k).second) break;
        const std::string su = Genitore(c);
        // The parent of "/" is "/" again, so without the comparison with c the climb could stay
        // there.
        if (k == chiaveRadice || su == c || su.empty()) break;
        c = su;
    }
}

std::vector<std::string> Token(const std::string& percorso) {
    const std::string nome = MinuscoleAscii(PercorsoSenzaEstensione(percorso));
    std::vector<std::string> token;
    std::string corrente;
    for (const char c : nome) {
        // Any other character separates tokens: "pp/Cello F#3 rr2.wav" gives pp, cello, f#3, rr2,
        // while "C-1" falls apart into c and 1 and so names no note.
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#') {
            corrente += c;
        } else if (!corrente.empty()) {
            token.push_back(corrente);
            corrente.clear();
        }
    }
    if (!corrente.empty()) token.push_back(corrente);
    return token;
}

// S1 holds the folders of the banks and S2 the same with their ancestors up to the root; S3 holds
// the folders of the samples the banks use and S4 those with their ancestors. A folder in S2 or S4
// thus has a bank or used samples in it or somewhere below.
struct TCopertura {
    TInsiemeCartelle S1, S2, S3, S4;
};

TFirmaFileSfz Firma(const std::string& percorso) {
    struct stat info {};
    // A file that cannot be examined gets the default signature, so an include that was missing
    // counts as unchanged until it appears.
    if (::stat(percorso.c_str(), &info) != 0) return {};
    const auto ns = [](const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return {static_cast<int64_t>(info.st_size), ns(info.st_mtim), ns(info.st_ctim)};
}

bool Invariata(const TCoperturaSfz& c) {
    if (!(Firma(c.Completo) == c.Firma)) return false;
    return std::all_of(c.Inclusi.begin(), c.Inclusi.end(),
                       [](const auto& incluso) { return Firma(incluso.first) == incluso.second; });
}

// A file changed shortly before its reading may change again within the same timestamp tick
// without showing it; its coverage is not kept.
bool Assestata(const TCoperturaSfz& c, int64_t adessoNs) {
    const auto assestata = [adessoNs](const TFirmaFileSfz& f) {
        // The later of the two times decides: with the default two seconds, a file changed 1.5 s
        // before the reading is not settled. A missing file has both times at 0 and is settled.
        return std::max(f.DataNs, f.CambioNs) <= adessoNs - StatoSfzAutomatici.AssestamentoNs;
    };
    return assestata(c.Firma) && std::all_of(c.Inclusi.begin(), c.Inclusi.end(),
                                             [&](const auto& incluso) { return assestata(incluso.second); });
}

// The bank's coverage: the remembered one while it and its includes are unchanged, else
// read now into letta (and remembered when its files have settled); null when the reading
// raised, which counts as a bank without samples. The signatures are taken before the
// reading, so a change made meanwhile shows next time.
const TCoperturaSfz* CoperturaBanco(const std::string& percorso, TCoperturaSfz& letta) {
    // An absolute path names the same file whatever the working folder: it is its own key.
    const std::string chiave = percorso.starts_with('/') ? percorso : platform::PercorsoCompleto(percorso);
    auto& coperture = StatoSfzAutomatici.Coperture;
    if (const auto nota = coperture.find(chiave); nota != coperture.end()) {
        // The pointer leads into the map: it survives later insertions, but not the erasing of
        // this entry or a reset of the state.
        if (Invariata(nota->second)) return &nota->second;
        coperture.erase(nota);
    }
    // Taken before any signature or reading, so a file changed during the reading carries a time
    // too recent for Assestata.
    const int64_t adessoNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // The caller reuses one buffer for all banks, so the lists of the previous one must go first.
    letta = TCoperturaSfz{};
    letta.Completo = platform::PercorsoCompleto(percorso);
    letta.Firma = Firma(letta.Completo);
    letta.Cartella = Genitore(letta.Completo);
    std::vector<std::string> campioni, inclusi;
    ++StatoSfzAutomatici.BanchiLetti;
    try {
        CampioniUsatiSfz(letta.Completo, campioni, &inclusi);
    } catch (const std::exception&) {
        // Nothing is remembered here, so a bank that fails is tried again at the next search.
        return nullptr;
    }
    // The includes are known only after the reading, so their signatures come later than the
    // bank's. A change in between is caught by the settling test, which then keeps the coverage
    // out of the map.
    for (const std::string& incluso : inclusi) letta.Inclusi.emplace_back(incluso, Firma(incluso));
    std::set<std::string> viste;
    for (const std::string& campione : campioni)
        if (std::string cartella = Genitore(campione); viste.insert(cartella).second)
            letta.CartelleCampioni.push_back(std::move(cartella));
    // This result lives in the caller's buffer and lasts only until the next call with it.
    if (!Assestata(letta, adessoNs)) return &letta;
    return &coperture.emplace(chiave, std::move(letta)).first->second;
}

TCopertura Coperte(const std::string& radice, const std::vector<std::string>& fileSfz) {
    TCopertura c;
    TCoperturaSfz letta;
    for (size_t i = 0; i < fileSfz.size(); ++i) {
        const TCoperturaSfz* banco = CoperturaBanco(fileSfz[i], letta);
        // A bank that could not be read still marks its own folder as covered; only its samples
        // stay unknown.
        const std::string cartella =
            banco != nullptr ? banco->Cartella : Genitore(platform::PercorsoCompleto(fileSfz[i]));
        c.S1.insert(Chiave(cartella));
        AggiungiConAntenati(c.S2, cartella, radice);
        if (banco != nullptr)
            for (const std::string& campioni : banco->CartelleCampioni) {
                c.S3.insert(Chiave(campioni));
                AggiungiConAntenati(c.S4, campioni, radice);
            }
        // banco is not used after this point, so a state reset during the yield cannot leave a
        // dangling pointer in use.
        if (i % 20 == 0) CedeUI();
    }
    return c;
}

// Whether the instrument folder may get a file of its own: no bank and no bank's samples lie
// in it, and the nearest folder above it that holds some (the root aside) is neither a bank's
// folder nor a sample folder, and has no other branch holding samples without their bank; so
// a generated file never doubles an instrument that a bank already plays.
bool CartellaLibera(const std::string& d, const std::string& radice, const TCopertura& c) {
    const auto coperta = [&c](const std::string& k) { return c.S2.count(k) > 0 || c.S4.count(k) > 0; };
    if (coperta(Chiave(d))) return false;
    const size_t lunghezzaRadice = Chiave(radice).size();
    std::string figlio = SenzaSeparatore(d), padre = Genitore(d);
    // Climbs to the nearest covered ancestor or to the root; figlio ends as the branch directly
    // below padre that contains d.
    while (Chiave(padre).size() > lunghezzaRadice && !coperta(Chiave(padre))) {
        figlio = padre;
        padre = Genitore(padre);
    }
    // Reached when d is itself the root, as with samples lying directly in /s/lib: its parent's
    // key is shorter than the root's.
    if (Chiave(padre).size() < lunghezzaRadice) return false;
    if (Chiave(padre) == Chiave(radice)) return true;
    if (c.S1.count(Chiave(padre)) > 0 || c.S3.count(Chiave(padre)) > 0) return false;
    std::error_code ec;
    for (fs::directory_iterator it(padre, ec), fine; !ec && it != fine; it.increment(ec)) {
        const std::string nome = it->path().filename().string();
        std::error_code ev;
        if (nome.starts_with(".") || !it->is_directory(ev) || Chiave(it->path().string()) == Chiave(figlio)) continue;
        const std::string k = Chiave(it->path().string());
        // With a bank in /s/Piano/sfz playing /s/Piano/wav, the branch wav is in S4 but not in S2,
        // so /s/Piano/extra is refused. With bank and samples together in /s/Lib/Cello, that
        // branch is in both sets and /s/Lib/Viola stays free.
        if (c.S4.count(k) > 0 && c.S2.count(k) == 0) return false;
    }
    return true;
}

struct TVoci {
    // The numbers are zero-padded, so sorting the text sorts by layer, note and round robin. With
    // a layer below 1000 and a round robin below 10000 the prefix takes 13 characters, the fixed
    // positions that NotaVoce and RegioniStrato cut at.
    std::vector<std::string> Voci;  // "layer|note|rr|path"
    std::set<std::string> Strati;
    std::set<int32_t> Note;
};

TVoci VociStrumento(const std::vector<std::string>& campioni) {
    TVoci v;
    for (const std::string& r : campioni) {
        const std::vector<std::string> token = Token(r);
        if (std::any_of(token.begin(), token.end(), [](const std::string& t) { return kParoleEscluse.count(t) > 0; }))
            continue;
        int32_t nota = -1, strato = 0, rr = 0;
        for (const std::string& t : token) {
            int32_t s = 0, giro = 0;
            // Only the first note name counts; later tokens can still set layer or round robin,
            // and the last one that does wins.
            const int32_t n = nota < 0 ? NotaDaToken(t, s, giro) : -1;
            if (n >= 0) {
                nota = n;
                if (s > 0) strato = s;
                if (giro > 0) rr = giro;
            } else if (StratoDinamicaDaNome(t) > 0) {
                strato = StratoDinamicaDaNome(t);
            } else if (RoundRobinDaNome(t) > 0) {
                rr = RoundRobinDaNome(t);
            }
        }
        // Without a note name, the first token of exactly three digits below 128 is the note:
        // "Cello 060" gives 60, while "60" and "440" are passed over.
        if (nota < 0)
            for (const std::string& t : token)
                if (t.size() == 3 && Cifre(t) && Numero(t) < 128) {
                    nota = Numero(t);
                    break;
                }
        if (nota < 0) continue;
        // A sample that names no layer joins the one of "mf".
        if (strato == 0) strato = 5;
        char testo[32];
        std::snprintf(testo, sizeof testo, "%.3d|%.3d|%.4d|", strato, nota, rr);
        v.Note.insert(nota);
        v.Strati.insert(std::string(testo, 3));
        v.Voci.push_back(testo + r);
    }
    std::sort(v.Voci.begin(), v.Voci.end());
    return v;
}

int32_t NotaVoce(const std::string& voce) { return Numero(voce.substr(4, 3)); }

// Expects the sorted entries of a single layer, so that samples of one note stand next to each
// other and form one run.
void RegioniStrato(const std::vector<std::string>& voci, std::vector<std::string>& righe) {
    std::vector<std::pair<size_t, size_t>> corse;  // [inizio, fine)
    for (size_t i = 0; i < voci.size();) {
        size_t j = i;
        while (j < voci.size() && NotaVoce(voci[j]) == NotaVoce(voci[i])) ++j;
        corse.emplace_back(i, j);
        i = j;
    }
    for (size_t c = 0; c < corse.size(); ++c) {
        const int32_t k = NotaVoce(voci[corse[c].first]);
        // Neighbouring notes split the keys at the same rounded midpoint, leaving no gap or
        // overlap: notes 48, 55 and 60 get 36-51, 52-57 and 58-72. The outer notes reach 12 keys
        // further, kept within 0..127.
        const int32_t lo = std::max(0, c == 0 ? k - 12 : (NotaVoce(voci[corse[c - 1].first]) + k) / 2 + 1);
        const int32_t hi = std::min(127, c + 1 == corse.size() ? k + 12 : (k + NotaVoce(voci[corse[c + 1].first])) / 2);
        const size_t lunghezza = corse[c].second - corse[c].first;
        for (size_t i = corse[c].first; i < corse[c].second; ++i) {
            std::string riga = "<region> lokey=" + std::to_string(lo) + " hikey=" + std::to_string(hi) +
                               " pitch_keycenter=" + std::to_string(k);
            // Samples sharing a note and layer take turns. The position comes from the sorted
            // order, not from the name's number: rr2 and rr5 become 1 and 2.
            if (lunghezza > 1)
                riga += " seq_length=" + std::to_string(lunghezza) + " seq_position=" +
                        std::to_string(i - corse[c].first + 1);
            // The sample comes last: a value runs to the end of the line, blanks included.
            riga += " sample=" + voci[i].substr(13);
            righe.push_back(riga);
        }
    }
}

std::string Oggi() {
    const std::time_t adesso = std::time(nullptr);
    std::tm t{};
    localtime_r(&adesso, &t);
    char testo[48];
    std::snprintf(testo, sizeof testo, "%02d/%02d/%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
    return testo;
}

std::string TestoSfz(const TVoci& v) {
    std::vector<std::string> righe = {
        "// Creato automaticamente da Tobrisa il " + Oggi() + " dai campioni di questa cartella",
        "// (la cartella non aveva un file .sfz). Ottava: C4 = 60.",
        "// Si puo' modificare o cancellare: se lo cancelli verra' ricreato",
        "// alla prossima \"Cerca SFZ...\".",
        "",
        "<global>",
        "ampeg_release=0.3"};
    const int32_t n = static_cast<int32_t>(v.Strati.size());
    int32_t indice = 0;
    for (const std::string& strato : v.Strati) {
        righe.push_back("");
        righe.push_back("<group>");
        // Divides velocities 1..127 into equal bands, softest layer first: three layers get 1-42,
        // 43-84 and 85-127. Layer numbers give only the order, so layers 2 and 7 get 1-63 and
        // 64-127.
        righe.push_back("lovel=" + std::to_string(indice * 127 / n + 1) + " hivel=" + std::to_string((indice + 1) * 127 / n));
        std::vector<std::string> voci;
        for (const std::string& voce : v.Voci)
            if (voce.compare(0, 3, strato) == 0) voci.push_back(voce);
        RegioniStrato(voci, righe);
        ++indice;
    }
    std::string testo;
    for (const std::string& r : righe) testo += r + "\n";
    return testo;
}

std::string NomeFileAuto(const std::string& cartella) {
    std::string nome = NomeCartella(cartella);
    // These characters are not allowed in file names on Windows file systems. Only the new file's
    // name changes, the folder path is used as it is.
    for (char& c : nome)
        if (std::strchr("\"*/:<>?\\|", c) != nullptr) c = '_';
    return SenzaSeparatore(cartella) + "/" + nome + "_auto.sfz";
}

// Creates the file only when no file or link of that name exists; false with the error text
// when it cannot; `esistente` when the name was taken.
bool ScriviEsclusivo(const std::string& percorso, const std::string& testo, bool& esistente, std::string& errore) {
    esistente = false;
    const int fd = ::open(percorso.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        esistente = errno == EEXIST;
        errore = std::strerror(errno);
        return false;
    }
    size_t scritti = 0;
    // write may take only part of the text, so the loop goes on from the bytes already written.
    while (scritti < testo.size()) {
        const ssize_t n = ::write(fd, testo.data() + scritti, testo.size() - scritti);
        if (n < 0 && errno == EINTR) continue;
        // The partial file is removed: left behind, it would pass for an existing file and keep
        // later searches from creating a whole one.
        if (n <= 0) {
            errore = std::strerror(errno);
            ::close(fd);
            ::unlink(percorso.c_str());
            return false;
        }
        scritti += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only at close, so the file counts as written only
    // after this succeeds.
    if (::close(fd) != 0) {
        errore = std::strerror(errno);
        ::unlink(percorso.c_str());
        return false;
    }
    return true;
}

}  // namespace

TStatoSfzAutomatici StatoSfzAutomatici;

// Also sets the count of banks read back to zero and the settling time back to its default.
void ReimpostaStatoSfzAutomatici() { StatoSfzAutomatici = TStatoSfzAutomatici{}; }

int32_t StratoDinamicaDaNome(const std::string& token) {
    // Words and numbers share one scale, so "mf" and "v5" name the same layer.
    static const std::map<std::string, int32_t> kParole = {
        {"ppp", 1}, {"pp", 2}, {"p", 3}, {"soft", 3}, {"mp", 4}, {"mf", 5}, {"med", 5},  {"medium", 5},
        {"f", 6},   {"ff", 7}, {"hard", 7}, {"loud", 7}, {"fff", 8}};
    if (const auto it = kParole.find(token); it != kParole.end()) return it->second;
    // The rest must be digits and not empty: "v" alone names no layer, and "v0" gives 0, which
    // callers read as none.
    for (const char* prefisso : {"vel", "vl", "v"})
        if (token.starts_with(prefisso) && Cifre(token.substr(std::strlen(prefisso))))
            return Numero(token.substr(std::strlen(prefisso)));
    return 0;
}

int32_t RoundRobinDaNome(const std::string& token) {
    return token.starts_with("rr") && Cifre(token.substr(2)) ? Numero(token.substr(2)) : 0;
}

int32_t NotaDaToken(const std::string& token, int32_t& strato, int32_t& roundRobin) {
    strato = 0;
    roundRobin = 0;
    static constexpr std::string_view kLettere = "cdefgab";
    static constexpr int32_t kSemitoni[] = {0, 2, 4, 5, 7, 9, 11};
    if (token.size() < 2 || kLettere.find(token[0]) == std::string_view::npos) return -1;
    int32_t semitono = kSemitoni[kLettere.find(token[0])];
    size_t i = 1;
    // A "b" or "s" after the letter is an accidental only when a digit follows: "eb2" is E flat
    // and "cs4" C sharp.
    const bool cifraDopo = token.size() > 2 && token[2] >= '0' && token[2] <= '9';
    if (token[1] == '#') {
        ++semitono;
        ++i;
    } else if ((token[1] == 'b' || token[1] == 's') && cifraDopo) {
        semitono += token[1] == 'b' ? -1 : 1;
        ++i;
    }
    if (i >= token.size() || token[i] < '0' || token[i] > '9') return -1;
    const int32_t ottava = token[i] - '0';
    const std::string resto = token.substr(i + 1);
    if (!resto.empty()) {
        strato = StratoDinamicaDaNome(resto);
        roundRobin = RoundRobinDaNome(resto);
        // What follows the single octave digit must name a layer or a round robin: "c4pp" and
        // "c4rr2" pass, while "c4x" and "c10" are no notes.
        if (strato == 0 && roundRobin == 0) return -1;
    }
    // C4 gives 4 * 12 + 0 + 12 = 60. The top of the range is "g9" with 127; "g#9" gives 128 and is
    // rejected.
    const int32_t nota = ottava * 12 + semitono + 12;
    if (nota < 0 || nota > 127) {
        strato = roundRobin = 0;
        return -1;
    }
    return nota;
}

void CercaCampioniCartella(const std::string& cartella, int32_t profondita, TCartelleCampioni& elenco) {
    if (profondita > kProfonditaMassima || elenco.size() >= kMassimoCartelle) return;
    std::vector<std::string> sottocartelle;
    std::vector<std::string> campioni;
    std::error_code ec;
    for (fs::directory_iterator it(cartella, fs::directory_options::skip_permission_denied, ec), fine;
         !ec && it != fine; it.increment(ec)) {
        const std::string nome(NomeInPercorso(it->path().native()));
        std::error_code ev;
        // Skipping links also keeps a link to a parent folder from sending the scan round in
        // circles.
        if (nome.starts_with(".") || it->is_symlink(ev)) continue;
        if (it->is_directory(ev)) {
            sottocartelle.push_back(it->path().string());
        } else if (it->is_regular_file(ev)) {
            const std::string e = EstensioneMinuscola(nome);
            if (e == ".wav" || e == ".flac" || e == ".ogg") campioni.push_back(nome);
        }
    }
    if (!campioni.empty()) {
        // Directory order is arbitrary; sorting the names here and the subfolders below makes the
        // result the same on each run.
        std::sort(campioni.begin(), campioni.end());
        elenco.emplace_back(SenzaSeparatore(cartella), std::move(campioni));
    }
    // Zero also passes the test, so the scan yields at each folder until the first samples are
    // found.
    if (elenco.size() % 50 == 0) CedeUI();
    std::sort(sottocartelle.begin(), sottocartelle.end());
    for (const std::string& s : sottocartelle) CercaCampioniCartella(s, profondita + 1, elenco);
}

int32_t GeneraSfzAutomatici(const std::string& radice, const std::vector<std::string>& fileSfz,
                            std::vector<std::string>& creati, std::vector<std::string>& errori) {
    const std::string base = SenzaSeparatore(platform::PercorsoCompleto(radice));
    const TCopertura copertura = Coperte(base, fileSfz);
    TCartelleCampioni cartelle;
    CercaCampioniCartella(base, 0, cartelle);
    // Ignores case like Chiave, so spellings differing only in case share one entry, under the
    // first spelling met.
    std::map<std::string, std::vector<std::string>, bool (*)(const std::string&, const std::string&)> strumenti(
        [](const std::string& a, const std::string& b) { return MinuscoleAscii(a) < MinuscoleAscii(b); });
    for (const auto& [cartella, campioni] : cartelle) {
        std::string f = cartella, prefisso;
        // Climbs out of layer and round-robin folders: samples in /s/Cello/pp/rr1 go to /s/Cello
        // with the prefix "pp/rr1/", from which Token later reads the layer and the round robin.
        // It stops below the root, so /s/pp stays an instrument of its own.
        while (true) {
            const std::string nome = MinuscoleAscii(Rifilato(NomeCartella(f)));
            if ((StratoDinamicaDaNome(nome) <= 0 && RoundRobinDaNome(nome) <= 0) ||
                Chiave(Genitore(f)).size() <= Chiave(base).size())
                break;
            prefisso = NomeCartella(f) + "/" + prefisso;
            f = Genitore(f);
        }
        auto& lista = strumenti[f];
        for (const std::string& c : campioni) lista.push_back(prefisso + c);
    }
    int32_t scritti = 0;
    for (const auto& [d, campioni] : strumenti) {
        // copertura describes the banks passed in; files written by this loop are not added to it.
        if (!CartellaLibera(d, base, copertura)) continue;
        const TVoci voci = VociStrumento(campioni);
        // Counts distinct notes, not samples: ten recordings of C4 and D4 make no file.
        if (voci.Note.size() < 3) continue;
        const std::string percorso = NomeFileAuto(d);
        std::error_code ec;
        // symlink_status looks at the link itself, so even a link to nothing counts as a taken
        // name.
        if (fs::exists(fs::symlink_status(percorso, ec))) continue;
        bool esistente = false;
        std::string errore;
        if (ScriviEsclusivo(percorso, TestoSfz(voci), esistente, errore)) {
            creati.push_back(percorso);
            ++scritti;
        } else if (!esistente) {
            errori.push_back(d + ": " + errore);
        }
        CedeUI();
    }
    return scritti;
}
