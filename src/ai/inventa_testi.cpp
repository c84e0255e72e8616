#include "ai/inventa_testi.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>

#include "lyrics/file_parole.h"
#include "lyrics/maiuscole.h"
#include "lyrics/testo_base.h"
#include "platform/sostituzione_sicura.h"
#include "platform/testo_ascii.h"
#include "services/lingua_avvio.h"
#include "services/sidecar.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr size_t kMaxByteParola = 60;
constexpr size_t kMaxByteDistanza = 64;
constexpr size_t kMaxParoleAbbinamento = 2500;
constexpr double kPassoParoleLibere = 0.4;  // seconds between unplaced words at the ends

std::string TabComeSpazi(std::string_view s) {
    std::string r(s);
    std::replace(r.begin(), r.end(), '\t', ' ');
    return r;
}

json LeggiJson(const std::string& percorso) {
    std::ifstream in(percorso, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + percorso);
    return json::parse(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const json::array_t& Segmenti(const json& radice) { return radice.at("segments").get_ref<const json::array_t&>(); }

void AggiungiParola(TParoleT& parole, std::string_view testo, double inizio, double fine) {
    std::string forma = NormalizzaParola(testo);
    if (forma.empty()) return;
    parole.push_back({inizio, fine, std::move(forma)});
}

// A segment without word items: the words of its text share its span by byte length.
void ParoleDalTesto(TParoleT& parole, const json& segmento, double inizio, double fine) {
    std::vector<std::string> testi;
    DividiParole(Rifilato(TabComeSpazi(segmento.at("text").get<std::string>())), testi);
    size_t totale = 0;
    for (const std::string& t : testi) totale += t.size();
    if (totale == 0) return;
    const double passo = (fine - inizio) / static_cast<double>(totale);
    size_t prima = 0;
    for (const std::string& t : testi) {
        AggiungiParola(parole, t, inizio + static_cast<double>(prima) * passo,
                       inizio + static_cast<double>(prima + t.size()) * passo);
        prima += t.size();
    }
}

// A kept line of the pasted lyrics and the index of its first word among all pasted words.
struct TRigaIncollata {
    std::string Testo;
    size_t PrimaParola = 0;
};

void IncollaRighe(std::string_view testo, std::vector<TRigaIncollata>& righe, std::vector<std::string>& parole) {
    std::vector<std::string> pezzi;
    for (const std::string& grezza : DividiRighe(testo)) {
        const std::string tabulata = TabComeSpazi(grezza);
        const std::string riga = Rifilato(tabulata);
        if (riga.empty() || (riga.front() == '[' && riga.back() == ']')) continue;
        const size_t prima = parole.size();
        DividiParole(riga, pezzi);
        for (const std::string& pezzo : pezzi) {
            std::string forma = NormalizzaParola(pezzo);
            if (!forma.empty()) parole.push_back(std::move(forma));
        }
        if (parole.size() > prima) righe.push_back({std::string(riga), prima});
    }
}

// Word ids, so the similarity of each pair of distinct words is computed once.
struct TVocabolario {
    std::unordered_map<std::string, uint32_t> Indici;
    std::vector<std::string_view> Parole;
    uint32_t Id(const std::string& parola) {
        const auto [it, nuova] = Indici.try_emplace(parola, static_cast<uint32_t>(Parole.size()));
        if (nuova) Parole.push_back(it->first);
        return it->second;
    }
};

enum TDirezione : uint8_t { dDiagonale, dSu, dSinistra };

// The global alignment of transcribed words (rows) against pasted words (columns): for each
// pasted word, the transcribed word it was placed on, or -1; exact matches counted.
std::vector<int64_t> Allinea(const TParoleT& trascritte, const std::vector<std::string>& incollate, int& esatte) {
    const size_t n = trascritte.size(), m = incollate.size();
    TVocabolario vocT, vocP;
    std::vector<uint32_t> idT(n), idP(m);
    for (size_t r = 0; r < n; ++r) idT[r] = vocT.Id(trascritte[r].Parola);
    for (size_t c = 0; c < m; ++c) idP[c] = vocP.Id(incollate[c]);
    const size_t larghezza = vocP.Parole.size();
    std::vector<int8_t> somiglianza(vocT.Parole.size() * larghezza);
    for (size_t a = 0; a < vocT.Parole.size(); ++a)
        for (size_t b = 0; b < larghezza; ++b)
            somiglianza[a * larghezza + b] = static_cast<int8_t>(SomiglianzaParole(vocT.Parole[a], vocP.Parole[b]));

    // Only the direction table is kept whole; the scores need the row above.
    std::vector<uint8_t> direzioni((n + 1) * (m + 1));
    std::vector<int32_t> sopra(m + 1), riga(m + 1);
    for (size_t c = 0; c <= m; ++c) {
        sopra[c] = -static_cast<int32_t>(c);
        direzioni[c] = dSinistra;
    }
    direzioni[0] = dDiagonale;
    for (size_t r = 1; r <= n; ++r) {
        const int8_t* punti = &somiglianza[idT[r - 1] * larghezza];
        uint8_t* dir = &direzioni[r * (m + 1)];
        riga[0] = -static_cast<int32_t>(r);
        dir[0] = dSu;
        for (size_t c = 1; c <= m; ++c) {
            const int32_t diagonale = sopra[c - 1] + punti[idP[c - 1]];
            const int32_t su = sopra[c] - 1;
            const int32_t sinistra = riga[c - 1] - 1;
            if (diagonale >= su && diagonale >= sinistra) {
                riga[c] = diagonale;
                dir[c] = dDiagonale;
            } else if (su >= sinistra) {
                riga[c] = su;
                dir[c] = dSu;
            } else {
                riga[c] = sinistra;
                dir[c] = dSinistra;
            }
        }
        std::swap(sopra, riga);
    }

    std::vector<int64_t> posto(m, -1);
    esatte = 0;
    size_t r = n, c = m;
    while (r > 0 || c > 0) {
        const uint8_t d = direzioni[r * (m + 1) + c];
        if (d == dDiagonale) {
            posto[c - 1] = static_cast<int64_t>(r - 1);
            if (trascritte[r - 1].Parola == incollate[c - 1]) ++esatte;
            --r;
            --c;
        } else if (d == dSu) {
            --r;
        } else {
            --c;
        }
    }
    return posto;
}

// Times of every pasted word: placed words at their transcribed word's start, the others
// spread between them or 0.4 s apart beyond the first and last placed word.
std::vector<double> TempiIncollate(const TParoleT& trascritte, const std::vector<int64_t>& posto) {
    const size_t m = posto.size();
    std::vector<double> tempi(m, 0.0);
    std::vector<size_t> posti;
    for (size_t c = 0; c < m; ++c) {
        if (posto[c] < 0) continue;
        tempi[c] = trascritte[static_cast<size_t>(posto[c])].Inizio;
        posti.push_back(c);
    }
    const size_t primo = posti.front(), ultimo = posti.back();
    for (size_t k = 0; k < primo; ++k)
        tempi[k] = std::max(0.0, tempi[primo] - static_cast<double>(primo - k) * kPassoParoleLibere);
    for (size_t i = 0; i + 1 < posti.size(); ++i) {
        const size_t u = posti[i], v = posti[i + 1];
        for (size_t k = u + 1; k < v; ++k)
            tempi[k] = tempi[u] + static_cast<double>(k - u) * (tempi[v] - tempi[u]) / static_cast<double>(v - u);
    }
    for (size_t k = ultimo + 1; k < m; ++k) tempi[k] = tempi[ultimo] + static_cast<double>(k - ultimo) * kPassoParoleLibere;
    return tempi;
}

TRigheTesto RigheTemporizzate(const std::vector<TRigaIncollata>& righe, const std::vector<double>& tempi, double fineUltima) {
    TRigheTesto risultato;
    for (size_t i = 0; i < righe.size(); ++i) {
        const double inizio = tempi[righe[i].PrimaParola];
        const double prossima = i + 1 < righe.size() ? tempi[righe[i + 1].PrimaParola] : fineUltima;
        risultato.push_back({inizio, std::clamp(prossima, inizio + 1.0, inizio + 10.0), righe[i].Testo});
    }
    return risultato;
}

}  // namespace

std::string CartellaFileBrano(const std::string& audio) {
    const fs::path percorso(audio);
    const std::string cartella = percorso.has_parent_path() ? percorso.parent_path().string() + "/" : "";
    return cartella + BaseNomeMidi(audio) + "_Files/";
}

std::string TestiPercorsoVoce(const std::string& audio) { return CartellaFileBrano(audio) + BaseNomeMidi(audio) + "_voce.wav"; }
std::string TestiPercorsoJson(const std::string& audio) { return CartellaFileBrano(audio) + BaseNomeMidi(audio) + "_testo.json"; }
std::string TestiPercorsoLrc(const std::string& audio) { return CartellaFileBrano(audio) + BaseNomeMidi(audio) + ".lrc"; }

std::string NormalizzaParola(std::string_view parola) {
    const std::string minuscola = MinuscoleUnicode(parola);
    std::string r;
    for (size_t i = 0; i < minuscola.size() && r.size() < kMaxByteParola;) {
        const auto b = static_cast<unsigned char>(minuscola[i]);
        const auto dopo = i + 1 < minuscola.size() ? static_cast<unsigned char>(minuscola[i + 1]) : 0;
        if (b == 0xE2 && dopo == 0x80) {
            i += 3;
        } else if (b == 0xC2 && (dopo == 0xA1 || dopo == 0xBF)) {
            i += 2;
        } else {
            if ((b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || b >= 0x80) r += static_cast<char>(b);
            ++i;
        }
    }
    return r;
}

void DividiParole(std::string_view testo, std::vector<std::string>& parole) {
    parole.clear();
    size_t inizio = 0;
    while (inizio < testo.size()) {
        const size_t spazio = std::min(testo.find(' ', inizio), testo.size());
        if (spazio > inizio) parole.emplace_back(testo.substr(inizio, spazio - inizio));
        inizio = spazio + 1;
    }
}

int DistanzaLevenshtein(std::string_view a, std::string_view b) {
    a = a.substr(0, std::min(a.size(), kMaxByteDistanza));
    b = b.substr(0, std::min(b.size(), kMaxByteDistanza));
    std::array<int, kMaxByteDistanza + 1> prima{}, ora{};
    for (size_t j = 0; j <= b.size(); ++j) prima[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        ora[0] = static_cast<int>(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            const int sostituzione = prima[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            ora[j] = std::min({prima[j] + 1, ora[j - 1] + 1, sostituzione});
        }
        std::swap(prima, ora);
    }
    return prima[b.size()];
}

int SomiglianzaParole(std::string_view a, std::string_view b) {
    if (a == b) return 2;
    const size_t lunga = std::max(a.size(), b.size());
    if (lunga < 3) return -1;
    const size_t differenza = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (differenza > 3) return -1;
    return 10 * static_cast<size_t>(DistanzaLevenshtein(a, b)) <= 4 * lunga ? 1 : -1;
}

void CaricaRigheJson(const std::string& percorso, TRigheTesto& righe) {
    righe.clear();
    const json radice = LeggiJson(percorso);
    if (!radice.is_object()) return;
    for (const json& segmento : Segmenti(radice)) {
        const std::string testo = Rifilato(segmento.at("text").get<std::string>());
        if (testo.empty()) continue;
        righe.push_back({segmento.at("start").get<double>(), segmento.at("end").get<double>(), SistemaApostrofi(testo)});
    }
}

int CaricaParoleJson(const std::string& percorso, TParoleT& parole) {
    parole.clear();
    const json radice = LeggiJson(percorso);
    if (!radice.is_object()) return 0;
    for (const json& segmento : Segmenti(radice)) {
        const double inizio = segmento.at("start").get<double>();
        const double fine = segmento.at("end").get<double>();
        const auto voci = segmento.find("words");
        if (voci == segmento.end() || !voci->is_array()) {
            ParoleDalTesto(parole, segmento, inizio, fine);
            continue;
        }
        for (const json& voce : *voci) {
            if (!voce.is_array()) continue;
            AggiungiParola(parole, voce.at(2).get<std::string>(), voce.at(0).get<double>(), voce.at(1).get<double>());
        }
    }
    return static_cast<int>(parole.size());
}

TAbbinamentoTesto AbbinaTestoAiTempi(const std::string& percorso, std::string_view testo) {
    TAbbinamentoTesto esito;
    TParoleT trascritte;
    try {
        CaricaParoleJson(percorso, trascritte);
    } catch (const std::exception& e) {
        esito.Messaggio = std::string(TestoLingua("Risultato della trascrizione non leggibile.", "Unreadable transcription result.")) +
                          "\n" + e.what();
        return esito;
    }
    if (trascritte.empty()) {
        esito.Messaggio = TestoLingua("La trascrizione non contiene parole: non ci sono tempi da usare.",
                                "The transcription has no words: there are no timings to use.");
        return esito;
    }
    std::vector<TRigaIncollata> righe;
    std::vector<std::string> incollate;
    IncollaRighe(testo, righe, incollate);
    if (incollate.empty()) {
        esito.Messaggio = TestoLingua("Nel testo incollato non ci sono parole.", "There are no words in the pasted text.");
        return esito;
    }
    if (incollate.size() > kMaxParoleAbbinamento || trascritte.size() > kMaxParoleAbbinamento) {
        esito.Messaggio = TestoLingua("Il testo \xC3\xA8 troppo lungo per l\xE2\x80\x99" "abbinamento automatico.",
                                "The text is too long for automatic matching.");
        return esito;
    }
    int esatte = 0;
    const std::vector<int64_t> posto = Allinea(trascritte, incollate, esatte);
    esito.Righe = RigheTemporizzate(righe, TempiIncollate(trascritte, posto), trascritte.back().Fine);
    esito.Percentuale = static_cast<int>(static_cast<size_t>(esatte) * 100 / incollate.size());
    return esito;
}

bool ScriviParoleDaTrascrizione(const std::string& percorso, const std::string& destinazione) {
    std::error_code ec;
    if (!fs::exists(percorso, ec)) return false;
    json radice;
    try {
        radice = LeggiJson(percorso);
    } catch (const std::exception&) {
        return false;
    }
    if (!radice.is_object()) return false;
    // Items that are not word arrays stay as empty words, so a word is joined to the next one
    // only when that very next item is an apostrophe word.
    std::vector<TSegmentoTrascritto> segmenti;
    for (const json& segmento : Segmenti(radice)) {
        if (!segmento.is_object()) continue;
        const auto voci = segmento.find("words");
        if (voci == segmento.end() || !voci->is_array()) continue;
        TSegmentoTrascritto& parole = segmenti.emplace_back();
        for (const json& voce : *voci) {
            if (!voce.is_array()) {
                parole.push_back({});
                continue;
            }
            parole.push_back({voce.at(0).get<double>(), voce.at(2).get<std::string>()});
        }
    }
    const std::string righe = TestoParolePerParola(segmenti);
    if (righe.empty()) return false;
    std::string messaggio;
    if (!platform::SostituisciFileConTesto(destinazione, righe, messaggio)) throw std::runtime_error(messaggio);
    return true;
}

std::string SistemaApostrofi(std::string_view testo) {
    std::string r;
    r.reserve(testo.size());
    for (size_t i = 0; i < testo.size(); ++i) {
        if (testo[i] == ' ' && i + 1 < testo.size() &&
            (testo[i + 1] == '\'' || testo.substr(i + 1, 3) == "\xE2\x80\x99"))
            continue;
        r += testo[i];
    }
    return r;
}
