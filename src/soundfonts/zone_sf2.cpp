#include "soundfonts/zone_sf2.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr int32_t kOpStrumento = 41;
constexpr int32_t kOpTasti = 43;
constexpr int32_t kOpCampione = 53;
constexpr uint32_t kRecordPhdr = 38;
constexpr uint32_t kRecordInst = 22;
constexpr uint32_t kRecordBag = 4;  // bags and generators alike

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

// Where each record's run of the next table starts. The lists are laid out in order (the
// bags of instrument i follow those of i - 1, the generators of bag b those of b - 1); an
// index that goes back would hand the same records to many owners and make a crafted file
// cost the cube of its size, so each start is at least the previous one: every record then
// belongs to one owner, and a walk of the tables is linear in their size. Starts are also
// limited to the next table, whose missing records would change nothing.
std::vector<uint32_t> Inizi(const TTabella& t, uint32_t dimensione, uint32_t campo, uint32_t limite) {
    std::vector<uint32_t> inizi(Record(t, dimensione));
    uint32_t minimo = 0;
    for (size_t r = 0; r < inizi.size(); ++r) {
        minimo = std::max(minimo, std::min(U16(t, r * dimensione + campo), limite));
        inizi[r] = minimo;
    }
    return inizi;
}

// The run [da, a) of record r; the terminal record owns nothing.
std::pair<uint32_t, uint32_t> Run(const std::vector<uint32_t>& inizi, uint32_t r) {
    if (r >= inizi.size()) return {0, 0};
    return {inizi[r], r + 1 < inizi.size() ? inizi[r + 1] : inizi[r]};
}

// One zone of a preset or an instrument: its key range and the instrument (preset) or
// sample (instrument) it names.
struct TZona {
    TIntervallo Tasti;
    std::optional<uint32_t> Riferimento;
};

// The zones of the bags [da, a): a zone that names nothing is a global zone, whose key
// range is the default of the zones after it.
std::vector<TZona> Zone(const TTabella& gen, const std::vector<uint32_t>& iniziGen, std::pair<uint32_t, uint32_t> bag,
                        uint32_t opRiferimento) {
    std::vector<TZona> zone;
    TIntervallo predefinito;
    for (uint32_t b = bag.first; b < bag.second; ++b) {
        TZona zona{predefinito, std::nullopt};
        const auto [da, a] = Run(iniziGen, b);
        for (uint32_t g = da; g < a; ++g) {
            const uint32_t op = U16(gen, static_cast<uint64_t>(g) * kRecordBag);
            if (op == kOpTasti) zona.Tasti = Tasti(gen, g);
            if (op == opRiferimento) zona.Riferimento = U16(gen, static_cast<uint64_t>(g) * kRecordBag + 2);
        }
        if (zona.Riferimento) {
            zone.push_back(zona);
        } else {
            predefinito = zona.Tasti;
        }
    }
    return zone;
}

void Segna(TIntervallo zona, TTastiCoperti& tasti) {
    for (uint32_t k = zona.Basso; k <= std::min(zona.Alto, 127U); ++k) tasti[k] = true;
}

// The keys the instrument's sampled zones cover.
TTastiCoperti CopertiStrumento(const TPdta& t, const std::vector<uint32_t>& iniziBag,
                               const std::vector<uint32_t>& iniziGen, uint32_t strumento) {
    TTastiCoperti coperti{};
    for (const TZona& z : Zone(t.Igen, iniziGen, Run(iniziBag, strumento), kOpCampione)) Segna(z.Tasti, coperti);
    return coperti;
}

// Each instrument's keys are computed once, however many preset zones name it.
void SegnaPreset(const TPdta& t, uint32_t preset, uint32_t strumenti, TTastiCoperti& tasti) {
    const std::vector<uint32_t> iniziBag = Inizi(t.Inst, kRecordInst, 20, Record(t.Ibag, kRecordBag));
    const std::vector<uint32_t> iniziGen = Inizi(t.Ibag, kRecordBag, 0, Record(t.Igen, kRecordBag));
    const std::vector<uint32_t> iniziBagPreset = Inizi(t.Phdr, kRecordPhdr, 24, Record(t.Pbag, kRecordBag));
    const std::vector<uint32_t> iniziGenPreset = Inizi(t.Pbag, kRecordBag, 0, Record(t.Pgen, kRecordBag));
    std::map<uint32_t, TTastiCoperti> perStrumento;
    for (const TZona& z : Zone(t.Pgen, iniziGenPreset, Run(iniziBagPreset, preset), kOpStrumento)) {
        if (*z.Riferimento >= strumenti) continue;
        auto [it, nuovo] = perStrumento.try_emplace(*z.Riferimento);
        if (nuovo) it->second = CopertiStrumento(t, iniziBag, iniziGen, *z.Riferimento);
        for (uint32_t k = z.Tasti.Basso; k <= std::min(z.Tasti.Alto, 127U); ++k) tasti[k] = tasti[k] || it->second[k];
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

}  // namespace

bool LeggiZoneSF2(const std::string& sf2, int32_t banco, int32_t programma, TTastiCoperti& tasti, std::string& nomePreset) {
    nomePreset.clear();
    tasti.fill(false);
    try {
        if (Analizza(sf2, banco, programma, tasti, nomePreset)) return true;
    } catch (const std::exception&) {
    }
    tasti.fill(false);
    nomePreset.clear();
    return false;
}
