#include "soundfonts/lettura_sfz_banco.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/testo_ascii.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kProfonditaMassima = 8;

[[noreturn]] void Errore(const std::string& testo) { throw std::runtime_error(testo); }

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool CarattereNome(char c) {
    return c == '_' || c == '$' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string Barre(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool ComeIntero(const std::string& testo, int32_t& valore) {
    int32_t n = 0;
    const auto [fine, errore] = std::from_chars(testo.data(), testo.data() + testo.size(), n);
    if (errore != std::errc() || fine != testo.data() + testo.size() || testo.empty()) return false;
    valore = n;
    return true;
}

// A "//" at the line's start or after a blank or TAB starts a comment.
std::string SenzaCommento(const std::string& riga) {
    for (size_t i = 0; i + 1 < riga.size(); ++i)
        if (riga[i] == '/' && riga[i + 1] == '/' && (i == 0 || riga[i - 1] == ' ' || riga[i - 1] == '\t'))
            return riga.substr(0, i);
    return riga;
}

void Emetti(TLetturaSfzBanco& l, std::string riga) {
    l.Caratteri += riga.size() + 1;
    if (l.Righe.size() >= kMassimoRigheSfzBanco || l.Caratteri > kMassimiCaratteriSfzBanco)
        Errore("banco troppo grande");
    l.Righe.push_back(std::move(riga));
}

void Definisci(TLetturaSfzBanco& l, const std::string& resto) {
    const std::string testo = Rifilato(resto);
    const size_t fine = testo.find_first_of(" \t");
    const std::string nome = testo.substr(0, fine);
    const std::string valore = fine == std::string::npos ? "" : testo.substr(fine + 1);
    l.Definizioni.emplace_back(nome, Rifilato(EspandiVariabiliSfz(valore, l.Definizioni)));
}

void Includi(const std::string& file, const std::string& riga, const std::string& cartellaBanco,
             TLetturaSfzBanco& l, int32_t profondita) {
    const size_t prima = riga.find('"');
    const size_t seconda = prima == std::string::npos ? prima : riga.find('"', prima + 1);
    if (seconda == std::string::npos) Errore("include non valido");
    const std::string percorso = Barre(riga.substr(prima + 1, seconda - prima - 1));
    std::string trovato = (fs::path(file).parent_path() / percorso).string();
    if (!platform::FileEsiste(trovato)) trovato = (fs::path(cartellaBanco) / percorso).string();
    if (!platform::FileEsiste(trovato)) Errore("include non trovato: " + percorso);
    CaricaTestoSfz(trovato, cartellaBanco, l, profondita + 1);
}

// The value of an opcode ends at "<", at the blank before the next "name=", or at the end.
size_t FineValore(const std::string& t, size_t i) {
    for (; i < t.size(); ++i) {
        if (t[i] == '<') return i;
        if (!Blank(t[i])) continue;
        size_t j = i;
        while (j < t.size() && Blank(t[j])) ++j;
        size_t k = j;
        while (k < t.size() && CarattereNome(t[k])) ++k;
        if (k > j && k < t.size() && t[k] == '=') return i;
    }
    return t.size();
}

TRegSfz& RegioneAperta(std::vector<TRegSfz>& regioni, int32_t indice) {
    return regioni[static_cast<size_t>(indice)];
}

}  // namespace

void CaricaTestoSfz(const std::string& file, const std::string& cartellaBanco, TLetturaSfzBanco& l,
                    int32_t profondita) {
    if (profondita > kProfonditaMassima) Errore("include troppo annidati");
    std::error_code ec;
    const auto dimensione = fs::file_size(file, ec);
    if (!ec && dimensione > kMassimiCaratteriSfzBanco) Errore("banco troppo grande");
    std::ifstream in(file, std::ios::binary);
    if (!in) Errore("file non leggibile: " + file);
    std::string riga;
    while (std::getline(in, riga)) {
        const std::string pulita = Rifilato(SenzaCommento(riga));
        if (pulita.empty()) continue;
        const std::string minuscola = MinuscoleAscii(pulita.substr(0, 8));
        if (minuscola.starts_with("#define"))
            Definisci(l, pulita.substr(7));
        else if (minuscola.starts_with("#include"))
            Includi(file, pulita, cartellaBanco, l, profondita);
        else
            Emetti(l, EspandiVariabiliSfz(pulita, l.Definizioni));
    }
}

std::string EspandiVariabiliSfz(const std::string& testo,
                                const std::vector<std::pair<std::string, std::string>>& definizioni) {
    std::string uscita;
    for (size_t i = 0; i < testo.size();) {
        const std::pair<std::string, std::string>* scelta = nullptr;
        if (testo[i] == '$')
            for (const auto& d : definizioni)
                if (!d.first.empty() && (scelta == nullptr || d.first.size() > scelta->first.size()) &&
                    testo.compare(i, d.first.size(), d.first) == 0)
                    scelta = &d;
        if (scelta != nullptr) {
            uscita += scelta->second;
            i += scelta->first.size();
        } else {
            uscita += testo[i++];
        }
        if (uscita.size() > kMassimiCaratteriSfzBanco) Errore("banco troppo grande");
    }
    return uscita;
}

void AggiungiTokenSfz(TTokArr& token, bool intestazione, const std::string& chiave, const std::string& valore) {
    if (token.Conta >= static_cast<int32_t>(token.Elementi.size()))
        token.Elementi.resize(token.Elementi.empty() ? 64 : token.Elementi.size() * 2 + 64);
    token.Elementi[static_cast<size_t>(token.Conta++)] = TTokSfz{intestazione, chiave, valore, -1};
}

void TokenizzaSfz(const std::string& testo, TTokArr& token) {
    std::string t;
    t.reserve(testo.size());
    for (const char c : testo)
        if (c != '\r') t += c;
    token = TTokArr{};
    size_t i = 0;
    while (i < t.size()) {
        if (Blank(t[i])) {
            ++i;
        } else if (t[i] == '<') {
            const size_t fine = t.find('>', i + 1);
            if (fine == std::string::npos) Errore("intestazione SFZ non chiusa");
            AggiungiTokenSfz(token, true, MinuscoleAscii(t.substr(i + 1, fine - i - 1)), "");
            i = fine + 1;
        } else {
            size_t j = i;
            while (j < t.size() && t[j] != '=' && t[j] != '<' && !Blank(t[j])) ++j;
            if (j < t.size() && t[j] == '=') {
                const size_t fine = FineValore(t, j + 1);
                if (j > i) AggiungiTokenSfz(token, false, t.substr(i, j - i), Rifilato(t.substr(j + 1, fine - j - 1)));
                i = fine;
            } else {
                i = j;  // a word without "=": skipped
            }
        }
    }
}

std::string ValoreOpcodeSfz(const TLetturaSfzBanco& l, const std::string& nome) {
    for (const int32_t livello : {ltRegion, ltGroup, ltMaster, ltGlobal}) {
        const auto& tabella = l.Tabelle[static_cast<size_t>(livello)];
        if (const auto v = tabella.find(nome); v != tabella.end() && !v->second.empty()) return v->second;
    }
    return "";
}

void ChiudiRegioneSfz(const TLetturaSfzBanco& l, TRegSfz& r) {
    const std::string defaultPath = r.DefaultPath;
    r = TRegSfz{};
    r.DefaultPath = defaultPath;
    const auto valore = [&l](const char* nome) { return ValoreOpcodeSfz(l, nome); };
    int32_t n = 0;
    if (NotaDaTestoSfz(valore("key"), n)) r.LoKey = r.HiKey = n;
    if (NotaDaTestoSfz(valore("lokey"), n)) r.LoKey = n;
    if (NotaDaTestoSfz(valore("hikey"), n)) r.HiKey = n;
    ComeIntero(valore("lovel"), r.LoVel);
    ComeIntero(valore("hivel"), r.HiVel);
    ComeIntero(valore("seq_length"), r.SeqLength);
    ComeIntero(valore("seq_position"), r.SeqPosition);
    r.SeqLength = std::max(r.SeqLength, 1);
    r.SeqPosition = std::max(r.SeqPosition, 1);
    if (!platform::LeggiReale(valore("tune"), r.Tune)) r.Tune = 0;
    const std::string trigger = valore("trigger");
    const std::string swLast = valore("sw_last");
    int32_t last = 0, predefinito = 0;
    const bool swDiverso = !swLast.empty() && (!NotaDaTestoSfz(swLast, last) ||
                                               !NotaDaTestoSfz(valore("sw_default"), predefinito) || last != predefinito);
    const std::string sample = valore("sample");
    r.Misurabile = !((!trigger.empty() && MinuscoleAscii(trigger) != "attack") || !valore("lorand").empty() ||
                     !valore("hirand").empty() || !valore("sw_previous").empty() || !valore("sw_down").empty() ||
                     !valore("sw_up").empty() || swDiverso || sample.empty() || sample[0] == '*');
    r.Isolata = r.SeqLength > 1;
    for (const char* xf : {"xfin_lovel", "xfin_hivel", "xfout_lovel", "xfout_hivel"})
        if (!valore(xf).empty()) r.Isolata = true;
}

void RegioniSfz(TTokArr& token, TLetturaSfzBanco& l, std::vector<TRegSfz>& regioni) {
    regioni.clear();
    std::string intestazione;
    int32_t regione = -1;
    const auto chiudi = [&] {
        if (intestazione == "region" && regione >= 0) ChiudiRegioneSfz(l, RegioneAperta(regioni, regione));
    };
    for (int32_t i = 0; i < token.Conta; ++i) {
        TTokSfz& t = token.Elementi[static_cast<size_t>(i)];
        if (t.Intestazione) {
            chiudi();
            intestazione = t.Chiave;
            regione = -1;
            if (intestazione == "global") {
                for (auto& tabella : l.Tabelle) tabella.clear();
            } else if (intestazione == "master") {
                for (const int32_t k : {ltMaster, ltGroup, ltRegion}) l.Tabelle[static_cast<size_t>(k)].clear();
            } else if (intestazione == "group") {
                l.Tabelle[ltGroup].clear();
                l.Tabelle[ltRegion].clear();
            } else if (intestazione == "region") {
                l.Tabelle[ltRegion].clear();
                TRegSfz nuova;
                nuova.Misurabile = false;
                nuova.DefaultPath = l.DefaultPath;
                regioni.push_back(nuova);
                regione = static_cast<int32_t>(regioni.size()) - 1;
            }
        } else if (intestazione == "control") {
            if (MinuscoleAscii(t.Chiave) == "default_path") l.DefaultPath = t.Valore;
        } else {
            const int32_t livello = intestazione == "global"   ? ltGlobal
                                    : intestazione == "master" ? ltMaster
                                    : intestazione == "group"  ? ltGroup
                                    : intestazione == "region" ? ltRegion
                                                               : -1;
            if (livello >= 0) l.Tabelle[static_cast<size_t>(livello)][MinuscoleAscii(t.Chiave)] = t.Valore;
        }
        t.Regione = regione;
    }
    chiudi();
}

bool NotaDaTestoSfz(const std::string& testo, int32_t& nota) {
    const std::string t = MinuscoleAscii(Rifilato(testo));
    if (ComeIntero(t, nota)) return true;
    if (t.size() < 2) return false;
    static constexpr std::string_view kLettere = "cdefgab";
    static constexpr int32_t kValori[] = {0, 2, 4, 5, 7, 9, 11};
    const size_t lettera = kLettere.find(t[0]);
    if (lettera == std::string_view::npos) return false;
    int32_t valore = kValori[lettera];
    size_t i = 1;
    if (t[1] == '#') {
        ++valore;
        ++i;
    } else if (t[1] == 'b' && t.size() > 2) {
        --valore;
        ++i;
    }
    int32_t ottava = 0;
    if (!ComeIntero(t.substr(i), ottava) || ottava < -10 || ottava > 20) return false;
    nota = ottava * 12 + valore + 12;
    return true;
}

std::string RisolviCampioneSfz(const std::string& valore, const std::string& defaultPath,
                               const std::string& cartellaBanco) {
    const std::string v = Barre(valore);
    if (!v.empty() && v[0] == '*') return v;
    std::string percorso = v;
    if (!(v.starts_with("/") || (v.size() > 1 && v[1] == ':'))) {
        std::string base = Barre(defaultPath);
        if (!base.empty() && !base.ends_with("/")) base += '/';
        std::string cartella = cartellaBanco;
        if (!cartella.empty() && !cartella.ends_with("/")) cartella += '/';
        percorso = platform::PercorsoCompleto(cartella + base + v);
    }
    if (!platform::FileEsiste(percorso)) Errore("campione non trovato: " + valore);
    return percorso;
}
