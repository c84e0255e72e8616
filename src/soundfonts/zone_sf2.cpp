#include "soundfonts/zone_sf2.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace {

std::optional<uint32_t> Cerca(const TInfoSF2& info, int32_t banco, int32_t programma) {
    for (int32_t p = 0; p < info.NumPreset(); ++p) {
        const TPresetSF2& r = info.Preset[static_cast<size_t>(p)];
        if (r.Banco == banco && r.Programma == programma) return static_cast<uint32_t>(p);
    }
    return std::nullopt;
}

struct TIntervallo {
    uint32_t Basso = 0, Alto = 127;
};

// One zone of a preset or an instrument: its key range and the instrument (preset) or
// sample (instrument) it names.
struct TZona {
    TIntervallo Tasti;
    std::optional<uint32_t> Riferimento;
};

// The zones of the bags [da, a): a zone that names nothing is a global zone, whose key
// range is the default of the zones after it.
std::vector<TZona> Zone(const std::vector<TGenSF2>& gen, const std::vector<uint32_t>& iniziGen,
                        std::pair<uint32_t, uint32_t> bag, uint16_t opRiferimento) {
    std::vector<TZona> zone;
    TIntervallo predefinito;
    for (uint32_t b = bag.first; b < bag.second; ++b) {
        TZona zona{predefinito, std::nullopt};
        const auto [da, a] = RunSF2(iniziGen, b);
        for (uint32_t g = da; g < a; ++g) {
            if (gen[g].Operatore == kOpTasti) zona.Tasti = {gen[g].Valore & 0xFFU, static_cast<uint32_t>(gen[g].Valore) >> 8U};
            if (gen[g].Operatore == opRiferimento) zona.Riferimento = gen[g].Valore;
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
TTastiCoperti CopertiStrumento(const TInfoSF2& info, const TIniziSF2& inizi, uint32_t strumento) {
    TTastiCoperti coperti{};
    for (const TZona& z : Zone(info.IGen, inizi.GenStrumento, RunSF2(inizi.BagStrumento, strumento), kOpCampione))
        Segna(z.Tasti, coperti);
    return coperti;
}

// Each instrument's keys are computed once, however many preset zones name it.
void SegnaPreset(const TInfoSF2& info, uint32_t preset, TTastiCoperti& tasti) {
    const TIniziSF2 inizi = IniziSF2(info);
    const auto strumenti = static_cast<uint32_t>(info.Inst.size() - 1);
    std::map<uint32_t, TTastiCoperti> perStrumento;
    for (const TZona& z : Zone(info.PGen, inizi.GenPreset, RunSF2(inizi.BagPreset, preset), kOpStrumento)) {
        if (*z.Riferimento >= strumenti) continue;
        auto [it, nuovo] = perStrumento.try_emplace(*z.Riferimento);
        if (nuovo) it->second = CopertiStrumento(info, inizi, *z.Riferimento);
        for (uint32_t k = z.Tasti.Basso; k <= std::min(z.Tasti.Alto, 127U); ++k) tasti[k] = tasti[k] || it->second[k];
    }
}

}  // namespace

std::optional<uint32_t> ScegliPresetSF2(const TInfoSF2& info, int32_t banco, int32_t programma) {
    if (info.NumPreset() == 1) return 0U;
    std::optional<uint32_t> scelto = Cerca(info, banco, programma);
    if (!scelto && banco == 128) scelto = Cerca(info, 128, 0);
    if (!scelto && banco != 128) scelto = Cerca(info, 0, programma);
    if (!scelto && banco != 128) scelto = Cerca(info, 0, 0);
    return scelto;
}

bool LeggiZoneSF2(const std::string& sf2, int32_t banco, int32_t programma, TTastiCoperti& tasti, std::string& nomePreset) {
    nomePreset.clear();
    tasti.fill(false);
    TInfoSF2 info;
    if (!info.Carica(sf2)) return false;
    const std::optional<uint32_t> scelto = ScegliPresetSF2(info, banco, programma);
    if (!scelto) return false;
    nomePreset = info.Preset[*scelto].Nome;
    SegnaPreset(info, *scelto, tasti);
    return true;
}
