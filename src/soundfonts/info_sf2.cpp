#include "soundfonts/info_sf2.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "platform/byte_le.h"
#include "platform/testo_ascii.h"

namespace {

constexpr int32_t kRilascioPredefinito = -12000;

// Bounded reads at given offsets: a chunk size that lies about the data behind it can
// never make us read what the file does not hold, and skipping the sample data costs nothing.
class TLetturaSF2 {
public:
    // Not blocking: a bank path naming a FIFO must not hang the search at the open.
    explicit TLetturaSF2(const std::string& percorso)
        : fd_(::open(percorso.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
        struct stat info {};
        if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) dimensione_ = static_cast<uint64_t>(info.st_size);
    }
    ~TLetturaSF2() {
        if (fd_ >= 0) ::close(fd_);
    }
    TLetturaSF2(const TLetturaSF2&) = delete;
    TLetturaSF2& operator=(const TLetturaSF2&) = delete;

    uint64_t Dimensione() const { return dimensione_; }

    bool Leggi(uint64_t posizione, uint8_t* dest, uint64_t quanti) const {
        if (fd_ < 0 || posizione > dimensione_ || quanti > dimensione_ - posizione) return false;
        while (quanti > 0) {
            const ssize_t letti = ::pread(fd_, dest, quanti, static_cast<off_t>(posizione));
            if (letti <= 0) return false;
            dest += letti;
            posizione += static_cast<uint64_t>(letti);
            quanti -= static_cast<uint64_t>(letti);
        }
        return true;
    }

    // Id and 32-bit size of the chunk header at the position.
    bool Intestazione(uint64_t posizione, std::array<char, 4>& id, uint32_t& dimensione) const {
        std::array<uint8_t, 8> b{};
        if (!Leggi(posizione, b.data(), b.size())) return false;
        std::memcpy(id.data(), b.data(), 4);
        dimensione = LeU32(b.data() + 4);
        return true;
    }

    bool Id(uint64_t posizione, std::array<char, 4>& id) const {
        return Leggi(posizione, reinterpret_cast<uint8_t*>(id.data()), 4);
    }

private:
    int fd_;
    uint64_t dimensione_ = 0;
};

bool Uguale(const std::array<char, 4>& id, const char* atteso) { return std::memcmp(id.data(), atteso, 4) == 0; }

uint64_t ConPad(uint32_t dimensione) { return static_cast<uint64_t>(dimensione) + (dimensione & 1U); }

using TTabella = std::vector<uint8_t>;

// The raw preset-data tables as the walk finds them.
struct TTabelleSF2 {
    TTabella Phdr, Pbag, Pgen, Inst, Ibag, Igen, Shdr;
    int64_t Sm24 = 0;

    TTabella* Per(const std::array<char, 4>& id) {
        for (auto& [nome, tabella] : {std::pair<const char*, TTabella*>{"phdr", &Phdr}, {"pbag", &Pbag}, {"pgen", &Pgen},
                                      {"inst", &Inst}, {"ibag", &Ibag}, {"igen", &Igen}, {"shdr", &Shdr}}) {
            if (Uguale(id, nome)) return tabella;
        }
        return nullptr;
    }
};

// The sub-chunks of an "sdta" or "pdta" list; a sub-chunk running past the list end stops it.
bool LeggiLista(const TLetturaSF2& file, bool pdta, uint64_t inizio, uint64_t fine, TTabelleSF2& t) {
    std::array<char, 4> id{};
    uint32_t dimensione = 0;
    for (uint64_t pos = inizio; pos + 8 <= fine; pos += 8 + ConPad(dimensione)) {
        if (!file.Intestazione(pos, id, dimensione)) return false;
        if (pos + 8 + dimensione > fine) return true;
        if (!pdta) {
            if (Uguale(id, "sm24")) t.Sm24 = dimensione;
            continue;
        }
        if (TTabella* tabella = t.Per(id)) {
            tabella->assign(dimensione, 0);
            if (!file.Leggi(pos + 8, tabella->data(), dimensione)) return false;
        }
    }
    return true;
}

// The top-level walk. A list goes on at its end with no pad byte: some SF3 writers give the
// sample list an odd size and no pad, and a padded step would miss the preset data.
bool LeggiTabelle(const std::string& percorso, TTabelleSF2& t) {
    const TLetturaSF2 file(percorso);
    const uint64_t fineFile = file.Dimensione();
    std::array<char, 4> id{};
    std::array<char, 4> tipo{};
    if (fineFile < 12 || !file.Id(0, id) || !file.Id(8, tipo) || !Uguale(id, "RIFF") || !Uguale(tipo, "sfbk"))
        return false;
    uint32_t dimensione = 0;
    for (uint64_t pos = 12; pos + 8 <= fineFile;) {
        if (!file.Intestazione(pos, id, dimensione)) return false;
        if (!Uguale(id, "LIST") || dimensione < 4) {
            pos += 8 + ConPad(dimensione);
            continue;
        }
        if (!file.Id(pos + 8, tipo)) return false;
        const uint64_t fineLista = std::min(pos + 8 + dimensione, fineFile);
        const bool pdta = Uguale(tipo, "pdta");
        if ((pdta || Uguale(tipo, "sdta")) && !LeggiLista(file, pdta, pos + 12, fineLista, t)) return false;
        pos = fineLista;
    }
    return true;
}

std::vector<uint16_t> Indici(const TTabella& t, size_t record, size_t campo) {
    std::vector<uint16_t> v(t.size() / record);
    for (size_t r = 0; r < v.size(); ++r) v[r] = LeU16(t.data() + r * record + campo);
    return v;
}

std::vector<TGenSF2> Generatori(const TTabella& t) {
    std::vector<TGenSF2> v(t.size() / 4);
    for (size_t r = 0; r < v.size(); ++r) v[r] = {LeU16(t.data() + 4 * r), LeU16(t.data() + 4 * r + 2)};
    return v;
}

std::string NomePreset(const uint8_t* byte) {
    return Rifilato(std::string_view(reinterpret_cast<const char*>(byte), strnlen(reinterpret_cast<const char*>(byte), 20)));
}

// The generators a zone takes from its bag (over those of its global zone).
struct TIntervalli {
    int32_t TastoMin = 0, TastoMax = 127, VelMin = 0, VelMax = 127;
    std::optional<int32_t> Rilascio;  // timecents
    uint16_t ModiCampione = 0;
};

void Intervallo(uint16_t valore, int32_t& basso, int32_t& alto) {
    basso = valore & 0xFF;
    alto = valore >> 8;
}

// The ranges and the referenced record (instrument or sample) of one bag's generators.
struct TBag {
    TIntervalli Intervalli;
    int32_t Riferimento = -1;
};

TBag LeggiBag(const std::vector<TGenSF2>& gen, uint32_t da, uint32_t a, TIntervalli base, uint16_t opRiferimento) {
    TBag bag{base, -1};
    for (uint32_t g = da; g < a; ++g) {
        const TGenSF2& x = gen[g];
        if (x.Operatore == kOpTasti) Intervallo(x.Valore, bag.Intervalli.TastoMin, bag.Intervalli.TastoMax);
        if (x.Operatore == kOpVelocita) Intervallo(x.Valore, bag.Intervalli.VelMin, bag.Intervalli.VelMax);
        if (x.Operatore == kOpRilascio) bag.Intervalli.Rilascio = static_cast<int16_t>(x.Valore);
        if (x.Operatore == kOpModiCampione) bag.Intervalli.ModiCampione = x.Valore;
        if (x.Operatore == opRiferimento) bag.Riferimento = x.Valore;
    }
    return bag;
}

// One sampled zone of an instrument as its bags give it, before a preset zone clips it.
struct TZonaStrumentoSF2 {
    TIntervalli Intervalli;
    int32_t Campione = 0;
};

// No preset walk compares more instrument zones with preset zones than this (each compare is
// a few nanoseconds). A real bank needs a tiny part of it; only a crafted one whose preset
// zones all differ and miss every zone of a large instrument would reach it, and its walk
// stops there like a walk that reaches kMassimoZoneSF.
constexpr uint64_t kMassimoConfrontiZoneSF = uint64_t{1} << 24;

// The instruments of one walk of a preset, indexed so that the walk costs the size of the
// tables, not their product: each instrument's sampled zones are read once however many
// preset zones name it, and the zones a preset zone's ranges leave standing are found once
// for each instrument and distinct ranges (a crafted bank repeats one preset zone thousands
// of times over an instrument of thousands of zones).
class TIndiceZoneSF2 {
public:
    TIndiceZoneSF2(const TInfoSF2& info, const TIniziSF2& inizi) : info_(info), inizi_(inizi) {}

    // The sampled zones of instrument i (i + 1 below the length of Inst) that some preset zone
    // could keep: a valid sample and key and velocity ranges that are not empty.
    const std::vector<TZonaStrumentoSF2>& Zone(uint32_t i) {
        const auto [voce, nuova] = zone_.try_emplace(i);
        if (nuova) voce->second = LeggiStrumento(i);
        return voce->second;
    }

    // The indexes in Zone(i), in order, of the zones that keep keys and velocities under the
    // preset zone's ranges.
    const std::vector<uint32_t>& Compatibili(uint32_t i, const TIntervalli& c) {
        const uint64_t chiave = (uint64_t{i} << 32) | (static_cast<uint64_t>(c.TastoMin & 0xFF) << 24) |
                                (static_cast<uint64_t>(c.TastoMax & 0xFF) << 16) |
                                (static_cast<uint64_t>(c.VelMin & 0xFF) << 8) | static_cast<uint64_t>(c.VelMax & 0xFF);
        const auto [voce, nuova] = compatibili_.try_emplace(chiave);
        if (!nuova) return voce->second;
        const std::vector<TZonaStrumentoSF2>& zone = Zone(i);
        if (confronti_ + zone.size() > kMassimoConfrontiZoneSF) return voce->second;
        confronti_ += zone.size();
        for (uint32_t j = 0; j < zone.size(); ++j) {
            const TIntervalli& a = zone[j].Intervalli;
            if (std::max(a.TastoMin, c.TastoMin) <= std::min(a.TastoMax, c.TastoMax) &&
                std::max(a.VelMin, c.VelMin) <= std::min(a.VelMax, c.VelMax)) {
                voce->second.push_back(j);
            }
        }
        return voce->second;
    }

private:
    std::vector<TZonaStrumentoSF2> LeggiStrumento(uint32_t i) const {
        std::vector<TZonaStrumentoSF2> zone;
        TIntervalli globali;
        const auto [da, a] = RunSF2(inizi_.BagStrumento, i);
        for (uint32_t j = da; j < a && j + 1 < info_.IBag.size(); ++j) {
            const auto [gDa, gA] = RunSF2(inizi_.GenStrumento, j);
            const TBag zona = LeggiBag(info_.IGen, gDa, gA, globali, kOpCampione);
            if (zona.Riferimento < 0) {
                if (j == da) globali = zona.Intervalli;
                continue;
            }
            const TIntervalli& r = zona.Intervalli;
            if (r.TastoMin > r.TastoMax || r.VelMin > r.VelMax ||
                static_cast<size_t>(zona.Riferimento) >= info_.Campioni.size())
                continue;
            zone.push_back({r, zona.Riferimento});
        }
        return zone;
    }

    const TInfoSF2& info_;
    const TIniziSF2& inizi_;
    std::unordered_map<uint32_t, std::vector<TZonaStrumentoSF2>> zone_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> compatibili_;
    uint64_t confronti_ = 0;
};

}  // namespace

std::vector<uint32_t> IniziOrdinatiSF2(const std::vector<uint16_t>& indici, size_t limite) {
    std::vector<uint32_t> inizi(indici.size());
    uint32_t minimo = 0;
    for (size_t r = 0; r < indici.size(); ++r) {
        minimo = std::max(minimo, static_cast<uint32_t>(std::min<size_t>(indici[r], limite)));
        inizi[r] = minimo;
    }
    return inizi;
}

bool TInfoSF2::Carica(const std::string& percorso) {
    DimensioneSm24 = 0;
    ProgrammiGM = 0;
    BancoBatteria = false;
    TTabelleSF2 t;
    try {
        if (!LeggiTabelle(percorso, t)) return false;
    } catch (...) {
        return false;
    }
    if (t.Phdr.size() < 76 || t.Pbag.size() < 8 || t.Pgen.size() < 4 || t.Inst.size() < 44 || t.Ibag.size() < 8 ||
        t.Igen.size() < 4 || t.Shdr.size() < 92)
        return false;
    Preset.resize(t.Phdr.size() / 38);
    for (size_t r = 0; r < Preset.size(); ++r) {
        const uint8_t* p = t.Phdr.data() + 38 * r;
        Preset[r] = {NomePreset(p), LeU16(p + 20), LeU16(p + 22), LeU16(p + 24)};
    }
    PBag = Indici(t.Pbag, 4, 0);
    PGen = Generatori(t.Pgen);
    Inst = Indici(t.Inst, 22, 20);
    IBag = Indici(t.Ibag, 4, 0);
    IGen = Generatori(t.Igen);
    Campioni.resize(t.Shdr.size() / 46);
    for (size_t r = 0; r < Campioni.size(); ++r) {
        const uint8_t* s = t.Shdr.data() + 46 * r;
        Campioni[r] = {LeU32(s + 20), LeU32(s + 24), LeU32(s + 36), LeU16(s + 44)};
    }
    DimensioneSm24 = t.Sm24;
    std::array<bool, 128> contati{};
    for (int32_t i = 0; i < NumPreset(); ++i) {
        const TPresetSF2& p = Preset[static_cast<size_t>(i)];
        if (p.Banco != 0) {
            BancoBatteria = BancoBatteria || p.Banco == 128;
        } else if (p.Programma <= 127 && !contati[p.Programma]) {
            contati[p.Programma] = true;
            ++ProgrammiGM;
        }
    }
    return true;
}

int32_t TInfoSF2::NumPreset() const { return std::max(0, static_cast<int32_t>(Preset.size()) - 1); }

bool TInfoSF2::EGM() const { return ProgrammiGM >= 100; }

int32_t TInfoSF2::TrovaPreset(const TProgrammiSF& programmi, bool batteria) const {
    const int32_t n = NumPreset();
    if (n <= 1) return n - 1;
    const int32_t banco = batteria ? 128 : 0;
    for (const int32_t programma : programmi) {
        for (int32_t i = 0; i < n; ++i) {
            const TPresetSF2& p = Preset[static_cast<size_t>(i)];
            if (p.Programma == programma && p.Banco == banco) return i;
        }
    }
    if (batteria) {
        for (int32_t i = 0; i < n; ++i)
            if (Preset[static_cast<size_t>(i)].Banco == 128) return i;
    }
    return -1;
}

TZoneSF TInfoSF2::ZonePreset(int32_t p) const {
    const TIniziSF2 inizi = IniziSF2(*this);
    TIndiceZoneSF2 indice(*this, inizi);
    TZoneSF zone;
    TIntervalli globaliPreset;
    const auto [bagDa, bagA] = RunSF2(inizi.BagPreset, static_cast<uint32_t>(p));
    for (uint32_t b = bagDa; b < bagA && b + 1 < PBag.size() && zone.size() < kMassimoZoneSF; ++b) {
        const auto [gDa, gA] = RunSF2(inizi.GenPreset, b);
        const TBag bag = LeggiBag(PGen, gDa, gA, globaliPreset, kOpStrumento);
        if (bag.Riferimento < 0) {
            if (b == bagDa) globaliPreset = bag.Intervalli;
            continue;
        }
        const auto i = static_cast<uint32_t>(bag.Riferimento);
        if (i + 1 >= Inst.size()) continue;
        const std::vector<TZonaStrumentoSF2>& zoneStrumento = indice.Zone(i);
        const TIntervalli& c = bag.Intervalli;
        for (const uint32_t j : indice.Compatibili(i, c)) {
            if (zone.size() >= kMassimoZoneSF) break;
            const TIntervalli& a = zoneStrumento[j].Intervalli;
            // The preset's release adds to the instrument's.
            const int32_t rilascio = a.Rilascio.value_or(kRilascioPredefinito) + c.Rilascio.value_or(0);
            zone.push_back({std::max(a.TastoMin, c.TastoMin), std::min(a.TastoMax, c.TastoMax),
                            std::max(a.VelMin, c.VelMin), std::min(a.VelMax, c.VelMax), zoneStrumento[j].Campione,
                            rilascio, a.ModiCampione});
        }
    }
    return zone;
}

TQualitaSF TInfoSF2::Misura(const TProgrammiSF& programmi, bool batteria) const {
    TQualitaSF q = QualitaVuota();
    const int32_t p = TrovaPreset(programmi, batteria);
    if (p < 0) {
        q.StrumentoAssente = NumPreset() > 0;
        return q;
    }
    q.NomePreset = Preset[static_cast<size_t>(p)].Nome;

    const TZoneSF zone = ZonePreset(p);
    if (zone.empty()) return q;
    AnalizzaZoneSF(zone, batteria, q);

    std::vector<bool> usati(Campioni.size(), false);
    for (const TZonaSF& z : zone) usati[static_cast<size_t>(z.Campione)] = true;
    std::vector<uint32_t> frequenze;
    uint64_t fotogrammi = 0;
    uint64_t byteCompressi = 0;  // Ogg data: the offsets count bytes, not frames
    for (size_t s = 0; s < Campioni.size(); ++s) {
        if (!usati[s]) continue;
        const TSampleSF2& c = Campioni[s];
        frequenze.push_back(c.Frequenza);
        if (c.Fine > c.Inizio) ((c.Tipo & kSampleCompresso) != 0 ? byteCompressi : fotogrammi) += c.Fine - c.Inizio;
        if ((c.Tipo & 6) != 0) q.Stereo = true;
    }
    std::sort(frequenze.begin(), frequenze.end());
    q.FrequenzaCampioni = static_cast<int32_t>(frequenze[frequenze.size() / 5]);
    q.BitCampioni = DimensioneSm24 > 0 ? 24 : 16;
    const uint64_t byteCampioni = fotogrammi * (q.BitCampioni == 24 ? 3U : 2U) + byteCompressi;
    q.DimensioneMB = static_cast<float>(byteCampioni) / 1000000.0F;
    q.Valida = true;
    CalcolaPuntiQualitaSF(q);
    return q;
}

TQualitaSF MisuraQualitaSF2(const std::string& percorso, int32_t famiglia) {
    TInfoSF2 info;
    if (!info.Carica(percorso)) return QualitaVuota();
    return info.Misura(ProgrammiFamigliaSF(famiglia), famiglia == kFamigliaBatteria);
}

TIniziSF2 IniziSF2(const TInfoSF2& info) {
    std::vector<uint16_t> primiBag;
    for (const TPresetSF2& p : info.Preset) primiBag.push_back(p.PrimoBag);
    return {IniziOrdinatiSF2(primiBag, info.PBag.size()), IniziOrdinatiSF2(info.PBag, info.PGen.size()),
            IniziOrdinatiSF2(info.Inst, info.IBag.size()), IniziOrdinatiSF2(info.IBag, info.IGen.size())};
}
