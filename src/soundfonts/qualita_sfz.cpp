#include "soundfonts/qualita_sfz.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <map>
#include <optional>

#include "audio/sfz/sfz_testo.h"
#include "platform/file_binario.h"
#include "platform/file_semplici.h"
#include "platform/testo_ascii.h"
#include "soundfonts/cache_qualita_sf.h"
#include "soundfonts/formato_campione.h"

namespace {

constexpr int32_t kMassimoRighe = 200000;
constexpr int32_t kProfonditaInclude = 4;
constexpr int32_t kSondeIntestazioni = 24;

enum TLivelloSfz : int32_t { lsNessuno = -1, lsControl, lsGlobal, lsMaster, lsGroup, lsRegion, lsAltro };

// Everything one reading collects; nothing survives the call.
struct TLetturaSfz {
    bool Misura = true;  // false: listing the samples, every region kept
    std::string Base;    // folder of the measured .sfz, with its separator
    std::string DefaultPath;
    std::string SwDefault;
    std::vector<std::pair<std::string, std::string>> Definizioni;
    std::array<std::map<std::string, std::string>, 5> Opcode;  // control, global, master, group, region
    int32_t Livello = lsNessuno;
    bool RegioneAperta = false;
    TZoneSF Zone;
    std::vector<std::string> Campioni;
    std::map<std::string, int32_t> IndiceCampioni;
    int32_t SeqMassima = 0;
    int32_t Righe = 0;
    std::vector<std::string>* Inclusi = nullptr;  // the included files opened or looked for
};

std::string NormalizzaBarreSfz(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

std::string SenzaVirgolette(std::string s) {
    std::erase(s, '"');
    return Rifilato(s);
}

bool CarattereOpcodeSfz(char c) {
    return c == '$' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::optional<int32_t> Intero(const std::string& testo) {
    int32_t n = 0;
    const auto [fine, errore] = std::from_chars(testo.data(), testo.data() + testo.size(), n);
    if (errore != std::errc() || fine != testo.data() + testo.size()) return std::nullopt;
    return n;
}

int32_t InteroOpcode(const std::optional<std::string>& valore, int32_t predefinito) {
    if (!valore) return predefinito;
    return Intero(*valore).value_or(predefinito);
}

// The value the pending region sees: its own, else its group's, master's, global's.
std::optional<std::string> ValoreOpcodeSfz(const TLetturaSfz& l, const std::string& nome) {
    for (const int32_t livello : {lsRegion, lsGroup, lsMaster, lsGlobal}) {
        const auto& lista = l.Opcode[static_cast<size_t>(livello)];
        if (const auto v = lista.find(nome); v != lista.end()) return v->second;
    }
    return std::nullopt;
}

int32_t Campione(TLetturaSfz& l, const std::string& percorso) {
    const auto [voce, nuovo] = l.IndiceCampioni.try_emplace(percorso, static_cast<int32_t>(l.Campioni.size()));
    if (nuovo) l.Campioni.push_back(percorso);
    return voce->second;
}

// Only the default articulation of a keyswitched bank is measured.
bool AltraArticolazione(const TLetturaSfz& l) {
    const std::optional<std::string> swLast = ValoreOpcodeSfz(l, "sw_last");
    if (!swLast || swLast->empty() || l.SwDefault.empty()) return false;
    return NumeroNotaSfz(*swLast, -1) != NumeroNotaSfz(l.SwDefault, -2);
}

void ChiudiRegioneSfz(TLetturaSfz& l) {
    if (!l.RegioneAperta) return;
    l.RegioneAperta = false;
    if (l.Zone.size() >= kMassimoZoneSF) return;
    const std::string sample = ValoreOpcodeSfz(l, "sample").value_or("");
    // "*sine" and the like are built-in generators; a "$" left is an undefined variable.
    if (sample.empty() || sample[0] == '*' || sample.find('$') != std::string::npos) return;
    if (l.Misura) {
        const std::string trigger = MinuscoleAscii(ValoreOpcodeSfz(l, "trigger").value_or(""));
        if (trigger == "release" || trigger == "release_key" || AltraArticolazione(l)) return;
    }
    TZonaSF z;
    if (const auto key = ValoreOpcodeSfz(l, "key")) {
        z.NotaMin = z.NotaMax = NumeroNotaSfz(*key, 60);
    } else {
        z.NotaMin = NumeroNotaSfz(ValoreOpcodeSfz(l, "lokey").value_or(""), 0);
        z.NotaMax = NumeroNotaSfz(ValoreOpcodeSfz(l, "hikey").value_or(""), 127);
    }
    z.VelMin = InteroOpcode(ValoreOpcodeSfz(l, "lovel"), 1);
    z.VelMax = InteroOpcode(ValoreOpcodeSfz(l, "hivel"), 127);
    l.SeqMassima = std::max(l.SeqMassima, InteroOpcode(ValoreOpcodeSfz(l, "seq_length"), 0));
    std::string percorso = NormalizzaBarreSfz(sample);
    if (percorso[0] != '/')
        percorso = std::filesystem::path(l.Base + l.DefaultPath + percorso).lexically_normal().string();
    z.Campione = Campione(l, percorso);
    l.Zone.push_back(z);
}

void IniziaIntestazioneSfz(TLetturaSfz& l, const std::string& nome) {
    ChiudiRegioneSfz(l);
    const auto pulisci = [&l](int32_t da) {
        for (int32_t i = da; i <= lsGroup; ++i) l.Opcode[static_cast<size_t>(i)].clear();
    };
    if (nome == "control") {
        l.Livello = lsControl;
        l.Opcode[lsControl].clear();
    } else if (nome == "global") {
        l.Livello = lsGlobal;
        pulisci(lsGlobal);
    } else if (nome == "master") {
        l.Livello = lsMaster;
        pulisci(lsMaster);
    } else if (nome == "group") {
        l.Livello = lsGroup;
        pulisci(lsGroup);
    } else if (nome == "region") {
        l.Livello = lsRegion;
        l.Opcode[lsRegion].clear();
        l.RegioneAperta = true;
    } else {
        l.Livello = lsAltro;
    }
}

void ImpostaOpcodeSfz(TLetturaSfz& l, const std::string& nomeLetto, const std::string& valore) {
    const std::string nome = MinuscoleAscii(nomeLetto);
    if (nome == "default_path") l.DefaultPath = NormalizzaBarreSfz(valore);
    if (nome == "sw_default") l.SwDefault = valore;
    if (l.Livello >= lsControl && l.Livello <= lsRegion) l.Opcode[static_cast<size_t>(l.Livello)][nome] = valore;
}

size_t FineNome(const std::string& riga, size_t pos) {
    while (pos < riga.size() && CarattereOpcodeSfz(riga[pos])) ++pos;
    return pos;
}

// A value runs to the next header, or to a blank that starts the next "name=", so that
// sample names may hold blanks.
size_t FineValore(const std::string& riga, size_t pos) {
    for (; pos < riga.size(); ++pos) {
        if (riga[pos] == '<') return pos;
        if (!Blank(riga[pos])) continue;
        size_t dopo = pos;
        while (dopo < riga.size() && Blank(riga[dopo])) ++dopo;
        const size_t fineNome = FineNome(riga, dopo);
        if (fineNome > dopo && fineNome < riga.size() && riga[fineNome] == '=') return pos;
    }
    return riga.size();
}

void AnalizzaRigaSfz(TLetturaSfz& l, const std::string& riga) {
    size_t pos = 0;
    while (true) {
        while (pos < riga.size() && Blank(riga[pos])) ++pos;
        if (pos >= riga.size()) return;
        if (riga[pos] == '<') {
            const size_t chiusa = riga.find('>', pos);
            if (chiusa == std::string::npos) return;
            IniziaIntestazioneSfz(l, MinuscoleAscii(Rifilato(riga.substr(pos + 1, chiusa - pos - 1))));
            pos = chiusa + 1;
            continue;
        }
        const size_t fineNome = FineNome(riga, pos);
        if (fineNome > pos && fineNome < riga.size() && riga[fineNome] == '=') {
            const size_t fine = FineValore(riga, fineNome + 1);
            ImpostaOpcodeSfz(l, riga.substr(pos, fineNome - pos), Rifilato(riga.substr(fineNome + 1, fine - fineNome - 1)));
            pos = fine;
        } else {
            ++pos;
        }
    }
}

void Sostituisci(std::string& riga, const std::string& nome, const std::string& valore) {
    for (size_t pos = riga.find(nome); pos != std::string::npos; pos = riga.find(nome, pos + valore.size())) {
        riga.replace(pos, nome.size(), valore);
    }
}

void Definisci(TLetturaSfz& l, const std::string& resto) {
    size_t spazio = resto.find(' ');
    if (spazio == std::string::npos) spazio = resto.find('\t');
    if (spazio == std::string::npos || spazio == 0 || resto[0] != '$') return;
    const std::string nome = resto.substr(0, spazio);
    const std::string valore = SenzaVirgolette(resto.substr(spazio + 1));
    for (auto& [esistente, v] : l.Definizioni) {
        if (UgualiSenzaMaiuscole(esistente, nome)) {
            v = valore;
            return;
        }
    }
    l.Definizioni.emplace_back(nome, valore);
}

// Block comments may span lines; "//" ends a line.
bool TogliCommenti(std::string& riga, bool& inCommento) {
    if (inCommento) {
        const size_t fine = riga.find("*/");
        if (fine == std::string::npos) return false;
        riga.erase(0, fine + 2);
        inCommento = false;
    }
    for (size_t inizio = riga.find("/*"); inizio != std::string::npos; inizio = riga.find("/*")) {
        const size_t fine = riga.find("*/", inizio + 2);
        if (fine == std::string::npos) {
            riga.erase(inizio);
            inCommento = true;
            break;
        }
        riga.erase(inizio, fine + 2 - inizio);
    }
    if (const size_t barre = riga.find("//"); barre != std::string::npos) riga.erase(barre);
    riga = Rifilato(riga);
    return !riga.empty();
}

std::vector<std::string> Righe(const std::vector<uint8_t>& byte) {
    std::vector<std::string> righe;
    std::string riga;
    for (size_t i = 0; i < byte.size(); ++i) {
        const char c = static_cast<char>(byte[i]);
        if (c != '\n' && c != '\r') {
            riga += c;
            continue;
        }
        if (c == '\r' && i + 1 < byte.size() && byte[i + 1] == '\n') ++i;
        righe.push_back(riga);
        riga.clear();
    }
    if (!riga.empty()) righe.push_back(riga);
    return righe;
}

void LeggiFileSfz(TLetturaSfz& l, const std::string& file, int32_t profondita) {
    std::vector<uint8_t> byte;
    if (profondita > kProfonditaInclude) return;
    if (profondita > 0 && l.Inclusi != nullptr) l.Inclusi->push_back(file);
    std::error_code ec;
    if (!platform::FileEsiste(file) || std::filesystem::file_size(file, ec) > kDimensioneMassimaFileSfz || ec ||
        !platform::LeggiFileBinario(file, byte))
        return;
    bool inCommento = false;
    for (std::string riga : Righe(byte)) {
        if (++l.Righe > kMassimoRighe) return;
        if (!TogliCommenti(riga, inCommento)) continue;
        const std::string minuscola = MinuscoleAscii(riga);
        if (minuscola.starts_with("#define")) {
            Definisci(l, Rifilato(riga.substr(7)));
            continue;
        }
        if (riga.find('$') != std::string::npos) {
            for (const auto& [nome, valore] : l.Definizioni) Sostituisci(riga, nome, valore);
        }
        if (MinuscoleAscii(riga).starts_with("#include")) {
            std::string resto = SenzaVirgolette(riga.substr(8));
            if (!resto.empty() && resto[0] == '=') resto = Rifilato(resto.substr(1));
            if (!resto.empty()) LeggiFileSfz(l, l.Base + NormalizzaBarreSfz(resto), profondita + 1);
            continue;
        }
        AnalizzaRigaSfz(l, riga);
    }
}

int64_t DimensioneFile(const std::string& percorso) {
    struct stat info {};
    return stat(percorso.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

void MisuraCampioni(const TLetturaSfz& l, TQualitaSF& q) {
    q.CampioniTotali = static_cast<int32_t>(l.Campioni.size());
    uint64_t byte = 0;
    for (const std::string& c : l.Campioni) {
        const int64_t dimensione = DimensioneFile(c);
        if (dimensione < 0) {
            ++q.CampioniMancanti;
        } else {
            byte += static_cast<uint64_t>(dimensione);
        }
    }
    q.DimensioneMB = static_cast<float>(byte) / 1000000.0F;
    // Headers of at most 24 files spread evenly over the bank.
    const size_t passo = std::max<size_t>(1, l.Campioni.size() / kSondeIntestazioni);
    std::vector<int32_t> frequenze;
    int32_t sonde = 0;
    for (size_t i = 0; i < l.Campioni.size() && sonde < kSondeIntestazioni; i += passo, ++sonde) {
        TFormatoCampione f;
        if (!LeggiFormatoCampione(l.Campioni[i], f)) continue;
        frequenze.push_back(f.Frequenza);
        q.BitCampioni = std::max(q.BitCampioni, f.Bit);
        if (f.Canali > 1) q.Stereo = true;
    }
    if (frequenze.empty()) return;
    std::sort(frequenze.begin(), frequenze.end());
    q.FrequenzaCampioni = frequenze[frequenze.size() / 5];
}

// The reading shared by the measures and the sample list (elenco given).
TQualitaSF MisuraSfzInterna(const std::string& percorso, bool batteria, std::vector<std::string>* elenco,
                            std::vector<std::string>* inclusi = nullptr) {
    TQualitaSF q = QualitaVuota();
    TLetturaSfz l;
    l.Misura = elenco == nullptr;
    l.Inclusi = inclusi;
    const std::string completo = platform::PercorsoCompleto(percorso);
    l.Base = std::filesystem::path(completo).parent_path().string() + "/";
    try {
        LeggiFileSfz(l, completo, 0);
        ChiudiRegioneSfz(l);
    } catch (...) {
    }
    if (elenco != nullptr) {
        elenco->insert(elenco->end(), l.Campioni.begin(), l.Campioni.end());
        return q;
    }
    if (l.Zone.empty()) return q;
    q.RoundRobin = l.SeqMassima;
    AnalizzaZoneSF(l.Zone, batteria, q);
    // A kit measured as melodic (or the other way round) answers the other probe keys.
    if (q.LivelliDinamica == 0) AnalizzaZoneSF(l.Zone, !batteria, q);
    MisuraCampioni(l, q);
    q.Valida = true;
    CalcolaPuntiQualitaSF(q);
    return q;
}

}  // namespace

int32_t NumeroNotaSfz(const std::string& testo, int32_t predefinito) {
    const std::string t = MinuscoleAscii(Rifilato(testo));
    if (t.empty()) return predefinito;
    if (t[0] == '-' || (t[0] >= '0' && t[0] <= '9')) return Intero(t).value_or(predefinito);
    static constexpr std::array<std::pair<char, int32_t>, 7> kClassi{
        {{'c', 0}, {'d', 2}, {'e', 4}, {'f', 5}, {'g', 7}, {'a', 9}, {'b', 11}}};
    const auto classe = std::find_if(kClassi.begin(), kClassi.end(), [&](const auto& c) { return c.first == t[0]; });
    if (classe == kClassi.end()) return predefinito;
    int32_t nota = classe->second;
    size_t ottavaDa = 1;
    if (t.size() > 1 && (t[1] == '#' || t[1] == 'b')) {
        nota += t[1] == '#' ? 1 : -1;
        ottavaDa = 2;
    }
    const std::optional<int32_t> ottava = Intero(t.substr(ottavaDa));
    return ottava ? (*ottava + 1) * 12 + nota : predefinito;
}

TQualitaSF MisuraQualitaSfzSenzaCache(const std::string& percorso, bool batteria) {
    return MisuraSfzInterna(percorso, batteria, nullptr);
}

TQualitaSF MisuraQualitaSFZ(const std::string& percorso, bool batteria) {
    const std::string tag = batteria ? "Z1" : "Z0";
    TQualitaSF q;
    if (SfCacheCerca(percorso, tag, q)) return q;
    q = MisuraQualitaSfzSenzaCache(percorso, batteria);
    if (q.Valida && q.CampioniMancanti == 0) SfCacheScrivi(percorso, tag, q);
    return q;
}

void CampioniUsatiSfz(const std::string& percorso, std::vector<std::string>& campioni,
                      std::vector<std::string>* inclusi) {
    MisuraSfzInterna(percorso, false, &campioni, inclusi);
}
