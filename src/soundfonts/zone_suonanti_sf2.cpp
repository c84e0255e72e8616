#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "soundfonts/note_senza_suono.h"

namespace {

constexpr int32_t kOpStrumento = 41;
constexpr int32_t kOpTasti = 43;
constexpr int32_t kOpCampione = 53;
constexpr uint32_t kRecordPhdr = 38;
constexpr uint32_t kRecordInst = 22;
constexpr uint32_t kRecordBag = 4;  // bags and generators alike

// The answer of one file version, bank and program: 128 "1"/"0", "|", the preset name.
std::mutex BloccoCache;
std::map<std::string, std::string> CacheZoneSf2;

using TTabella = std::vector<unsigned char>;

// The six tables of "pdta"; nothing else of the file is read.
struct TPdta {
    TTabella Phdr, Pbag, Pgen, Inst, Ibag, Igen;
};

// 0 for bytes that do not lie inside the table.
uint32_t U16(const TTabella& t, uint64_t dove) {
    if (dove + 2 > t.size()) return 0;
    return static_cast<uint32_t>(t[dove]) | (static_cast<uint32_t>(t[dove + 1]) << 8);
}

uint32_t Record(const TTabella& t, uint32_t dimensione) { return static_cast<uint32_t>(t.size() / dimensione); }

class TFileSf2 {
public:
    explicit TFileSf2(const std::string& percorso) : file_(percorso, std::ios::binary) {
        file_.seekg(0, std::ios::end);
        const std::streamoff fine = file_.tellg();
        dimensione_ = fine > 0 ? static_cast<uint64_t>(fine) : 0;
    }
    uint64_t Dimensione() const { return dimensione_; }

    // A block the file does not hold is a read error, as for any truncated SoundFont.
    TTabella Leggi(uint64_t dove, uint64_t quanti) {
        if (dove > dimensione_ || quanti > dimensione_ - dove) throw std::runtime_error("SF2 troncato");
        TTabella dati(quanti);
        file_.clear();
        file_.seekg(static_cast<std::streamoff>(dove));
        file_.read(reinterpret_cast<char*>(dati.data()), static_cast<std::streamsize>(quanti));
        if (!file_) throw std::runtime_error("SF2 illeggibile");
        return dati;
    }
    std::string Tag(uint64_t dove) {
        const TTabella t = Leggi(dove, 4);
        return std::string(t.begin(), t.end());
    }
    uint32_t U32(uint64_t dove) {
        const TTabella t = Leggi(dove, 4);
        return static_cast<uint32_t>(t[0]) | (static_cast<uint32_t>(t[1]) << 8) |
               (static_cast<uint32_t>(t[2]) << 16) | (static_cast<uint32_t>(t[3]) << 24);
    }

private:
    std::ifstream file_;
    uint64_t dimensione_ = 0;
};

uint64_t ConPad(uint32_t dimensione) { return static_cast<uint64_t>(dimensione) + (dimensione & 1U); }

void LeggiPdta(TFileSf2& f, uint64_t inizio, uint64_t fineLista, TPdta& t) {
    for (uint64_t pos = inizio; pos + 8 <= fineLista;) {
        const std::string tag = f.Tag(pos);
        const uint32_t dimensione = f.U32(pos + 4);
        TTabella* dest = tag == "phdr" ? &t.Phdr : tag == "pbag" ? &t.Pbag : tag == "pgen" ? &t.Pgen
                       : tag == "inst" ? &t.Inst : tag == "ibag" ? &t.Ibag : tag == "igen" ? &t.Igen : nullptr;
        if (dest != nullptr) *dest = f.Leggi(pos + 8, dimensione);
        pos += 8 + ConPad(dimensione);
    }
}

// False when the file is no SoundFont 2.
bool LeggiTabelle(const std::string& percorso, TPdta& t) {
    TFileSf2 f(percorso);
    if (f.Dimensione() < 12 || f.Tag(0) != "RIFF" || f.Tag(8) != "sfbk") return false;
    for (uint64_t pos = 12; pos + 8 <= f.Dimensione();) {
        const std::string tag = f.Tag(pos);
        const uint32_t dimensione = f.U32(pos + 4);
        if (tag == "LIST" && dimensione >= 4 && f.Tag(pos + 8) == "pdta") {
            LeggiPdta(f, pos + 12, pos + 8 + static_cast<uint64_t>(dimensione), t);
            return true;
        }
        pos += 8 + ConPad(dimensione);
    }
    return true;
}

std::optional<uint32_t> TrovaPreset(const TTabella& phdr, uint32_t preset, int32_t banco, int32_t programma) {
    for (uint32_t p = 0; p < preset; ++p) {
        const uint64_t r = static_cast<uint64_t>(p) * kRecordPhdr;
        if (static_cast<int32_t>(U16(phdr, r + 22)) == banco && static_cast<int32_t>(U16(phdr, r + 20)) == programma)
            return p;
    }
    return std::nullopt;
}

std::optional<uint32_t> ScegliPreset(const TTabella& phdr, uint32_t preset, int32_t banco, int32_t programma) {
    if (preset == 1) return 0U;
    std::optional<uint32_t> scelto = TrovaPreset(phdr, preset, banco, programma);
    if (!scelto && banco == 128) scelto = TrovaPreset(phdr, preset, 128, 0);
    if (!scelto && banco != 128) scelto = TrovaPreset(phdr, preset, 0, programma);
    if (!scelto && banco != 128) scelto = TrovaPreset(phdr, preset, 0, 0);
    return scelto;
}

struct TIntervallo {
    uint32_t Basso = 0, Alto = 127;
};

TIntervallo Tasti(const TTabella& gen, uint64_t g) {
    const uint64_t r = g * kRecordBag;
    return {r + 2 < gen.size() ? gen[r + 2] : 0U, r + 3 < gen.size() ? gen[r + 3] : 0U};
}

// Generator indices of a bag, limited to the table: records beyond it read as operator 0,
// which changes nothing, so the limit only keeps a corrupt file from spinning.
std::pair<uint32_t, uint32_t> Generatori(const TTabella& bag, const TTabella& gen, uint32_t b) {
    const uint32_t n = Record(gen, kRecordBag);
    return {std::min(U16(bag, static_cast<uint64_t>(b) * kRecordBag), n),
            std::min(U16(bag, static_cast<uint64_t>(b + 1) * kRecordBag), n)};
}

void SegnaStrumento(const TPdta& t, uint32_t strumento, TIntervallo zonaPreset, TTastiCoperti& tasti) {
    TIntervallo predefinito;
    const uint64_t r = static_cast<uint64_t>(strumento) * kRecordInst;
    const uint32_t fineBag = std::min(U16(t.Inst, r + kRecordInst + 20), Record(t.Ibag, kRecordBag));
    for (uint32_t b = U16(t.Inst, r + 20); b < fineBag; ++b) {
        TIntervallo zona = predefinito;
        bool campione = false;
        const auto [da, a] = Generatori(t.Ibag, t.Igen, b);
        for (uint32_t g = da; g < a; ++g) {
            const uint32_t op = U16(t.Igen, static_cast<uint64_t>(g) * kRecordBag);
            if (op == kOpTasti) zona = Tasti(t.Igen, g);
            if (op == kOpCampione) campione = true;
        }
        if (!campione) {
            predefinito = zona;
            continue;
        }
        const uint32_t alto = std::min({zonaPreset.Alto, zona.Alto, 127U});
        for (uint32_t k = std::max(zonaPreset.Basso, zona.Basso); k <= alto; ++k) tasti[k] = true;
    }
}

void SegnaPreset(const TPdta& t, uint32_t preset, uint32_t strumenti, TTastiCoperti& tasti) {
    TIntervallo predefinito;
    const uint64_t r = static_cast<uint64_t>(preset) * kRecordPhdr;
    const uint32_t fineBag = std::min(U16(t.Phdr, r + kRecordPhdr + 24), Record(t.Pbag, kRecordBag));
    for (uint32_t b = U16(t.Phdr, r + 24); b < fineBag; ++b) {
        TIntervallo zona = predefinito;
        std::optional<uint32_t> strumento;
        const auto [da, a] = Generatori(t.Pbag, t.Pgen, b);
        for (uint32_t g = da; g < a; ++g) {
            const uint32_t op = U16(t.Pgen, static_cast<uint64_t>(g) * kRecordBag);
            if (op == kOpTasti) zona = Tasti(t.Pgen, g);
            if (op == kOpStrumento) strumento = U16(t.Pgen, static_cast<uint64_t>(g) * kRecordBag + 2);
        }
        if (!strumento) {
            predefinito = zona;
        } else if (*strumento < strumenti) {
            SegnaStrumento(t, *strumento, zona, tasti);
        }
    }
}

std::string NomePreset(const TTabella& phdr, uint32_t preset) {
    std::string nome;
    for (uint64_t i = static_cast<uint64_t>(preset) * kRecordPhdr; nome.size() < 20 && i < phdr.size(); ++i) {
        if (phdr[i] == 0) break;
        nome += static_cast<char>(phdr[i]);
    }
    return nome;
}

bool Analizza(const std::string& sf2, int32_t banco, int32_t programma, TTastiCoperti& tasti, std::string& nome) {
    TPdta t;
    if (!LeggiTabelle(sf2, t)) return false;
    const int64_t preset = static_cast<int64_t>(t.Phdr.size() / kRecordPhdr) - 1;
    const int64_t strumenti = static_cast<int64_t>(t.Inst.size() / kRecordInst) - 1;
    if (preset < 1 || strumenti < 1) return false;
    const std::optional<uint32_t> scelto = ScegliPreset(t.Phdr, static_cast<uint32_t>(preset), banco, programma);
    if (!scelto) return false;
    nome = NomePreset(t.Phdr, *scelto);
    SegnaPreset(t, *scelto, static_cast<uint32_t>(strumenti), tasti);
    return true;
}

std::string Valore(const TTastiCoperti& tasti, const std::string& nome) {
    std::string valore;
    for (const bool coperto : tasti) valore += coperto ? '1' : '0';
    return valore + "|" + nome;
}

}  // namespace

bool ZoneSuonantiSF2(const std::string& sf2, int32_t banco, int32_t programma, TTastiCoperti& tasti,
                     std::string& nomePreset) {
    nomePreset.clear();
    tasti.fill(false);
    struct stat info {};
    if (sf2.empty() || stat(sf2.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const std::string chiave = sf2 + "|" + std::to_string(static_cast<int64_t>(info.st_mtime)) + "|" +
                               std::to_string(banco) + "|" + std::to_string(programma);
    {
        const std::lock_guard<std::mutex> blocco(BloccoCache);
        const auto trovato = CacheZoneSf2.find(chiave);
        if (trovato != CacheZoneSf2.end() && trovato->second.size() > 128) {
            for (size_t k = 0; k < 128; ++k) tasti[k] = trovato->second[k] == '1';
            nomePreset = trovato->second.substr(129);
            return true;
        }
    }
    try {
        if (!Analizza(sf2, banco, programma, tasti, nomePreset)) return false;
    } catch (const std::exception&) {
        tasti.fill(false);
        nomePreset.clear();
        return false;
    }
    const std::lock_guard<std::mutex> blocco(BloccoCache);
    CacheZoneSf2[chiave] = Valore(tasti, nomePreset);
    return true;
}
