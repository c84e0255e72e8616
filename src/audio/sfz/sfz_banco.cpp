#include "audio/sfz/sfz_banco.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "audio/sfz/sfz_testo.h"

namespace {

std::string PercorsoCampione(const std::filesystem::path& cartellaBanco, const TRegioneSfz& r) {
    return (cartellaBanco / r.CartellaPredefinita / r.Campione).lexically_normal().string();
}

void SegnaIntervallo(std::array<bool, 128>& tasti, int da, int a) {
    for (int k = std::max(da, 0); k <= std::min(a, 127); ++k) tasti[static_cast<size_t>(k)] = true;
}

void Indicizza(TBancoSfz& b) {
    for (size_t i = 0; i < b.Regioni.size(); ++i) {
        const TRegioneSfz& r = b.Regioni[i];
        auto& perTasto = r.Trigger == TTriggerSfz::Rilascio ? b.RilasciPerTasto : b.AttacchiPerTasto;
        for (int k = std::max(r.LoKey, 0); k <= std::min(r.HiKey, 127); ++k)
            perTasto[static_cast<size_t>(k)].push_back(static_cast<uint32_t>(i));
        if (r.SwLoKey >= 0 && r.SwHiKey >= r.SwLoKey) SegnaIntervallo(b.TastoKeyswitch, r.SwLoKey, r.SwHiKey);
        if (r.SwLoLast >= 0) SegnaIntervallo(b.TastoKeyswitch, r.SwLoLast, std::max(r.SwLoLast, r.SwHiLast));
        if (b.KeyswitchIniziale < 0 && r.SwDefault >= 0) b.KeyswitchIniziale = r.SwDefault;
        for (const TModulazioneCcSfz& m : r.Modulazioni)
            if (m.Cc < 128) b.CcModulato[static_cast<size_t>(m.Cc)] = true;
    }
}

}  // namespace

bool CaricaBancoSfz(const std::string& percorso, TBancoSfz& banco, TAvvisiSfz& avvisi, std::string& errore) {
    banco = {};
    TTestoSfz testo;
    if (!LeggiTestoSfz(percorso, testo, avvisi, errore)) return false;
    const std::filesystem::path cartella = std::filesystem::path(percorso).parent_path();
    std::map<std::string, size_t> slotPerPercorso;
    TEreditatoConvertitoSfz ereditato;
    for (const TRegioneTestoSfz& t : testo.Regioni) {
        TRegioneSfz r;
        if (!ConvertiRegioneSfz(t, r, avvisi, ereditato)) continue;
        const std::string file = PercorsoCampione(cartella, r);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            avvisi.Aggiungi("campione mancante, regione saltata: " + file);
            continue;
        }
        const auto [it, nuovo] = slotPerPercorso.try_emplace(file, banco.Campioni.size());
        if (nuovo) banco.Campioni.push_back({file, false, false, {}});
        banco.SlotRegione.push_back(it->second);
        banco.Regioni.push_back(std::move(r));
    }
    if (banco.Regioni.empty()) {
        errore = "nessuna regione suonabile nel file SFZ: " + percorso;
        return false;
    }
    Indicizza(banco);
    return true;
}

const TCampioneSfz* CampioneRegioneSfz(TBancoSfz& banco, size_t regione, TAvvisiSfz& avvisi) {
    TSlotCampioneSfz& slot = banco.Campioni[banco.SlotRegione[regione]];
    if (!slot.Tentato) {
        slot.Tentato = true;
        std::string errore;
        bool troncato = false;
        slot.Valido = CaricaCampioneSfz(slot.Percorso, slot.Dati, troncato, errore);
        if (!slot.Valido) avvisi.Aggiungi("campione illeggibile, regione saltata: " + slot.Percorso + " (" + errore + ")");
        if (troncato) avvisi.Aggiungi("campione troppo lungo, letto solo in parte: " + slot.Percorso);
    }
    return slot.Valido ? &slot.Dati : nullptr;
}
