/*
 * Builds the list of .sfz drum kits and translates between that list, the combo's item numbers and
 * the channel-10 cell of the grid. RaccogliSfzBatteria gathers the list, and the other functions
 * take it back as a parameter, since nothing is kept here between calls. Item numbers are list
 * positions shifted by kPrimaVoceKitSfz, so captions, choice and lookup agree only when all three
 * receive the same list in the same order.
 */
#include "pipeline/kit_sfz.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "settings/famiglie_banchi.h"
#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kFamigliaBatteria = 16;

std::string Pulito(const std::string& s) {
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

bool FinisceSfz(const std::string& percorso) {
    const std::string p = MinuscoleAscii(percorso);
    return p.size() >= 4 && p.compare(p.size() - 4, 4, ".sfz") == 0;
}

// The single gate into the list: limit, extension, existence and duplicates are all checked here,
// so callers can pass anything, an empty path included. The first spelling of a path wins and
// later ones differing only in case are dropped.
void Aggiungi(std::vector<std::string>& kit, const std::string& percorso) {
    std::error_code ec;
    if (kit.size() >= kMassimoKitSfz || !FinisceSfz(percorso) || !fs::is_regular_file(percorso, ec)) return;
    const std::string chiave = MinuscoleAscii(percorso);
    for (const auto& k : kit)
        if (MinuscoleAscii(k) == chiave) return;
    kit.push_back(percorso);
}

std::string SfzFamigliaBatteria(const std::string& percorsoIni) {
    TSoundFontFamiglieArray sfz, sf2;
    TFamAttivoArray attivi{};
    try {
        CaricaFamiglieSfDoppie(percorsoIni, sfz, sf2, attivi);
    } catch (const std::exception&) {
        return {};  // an unreadable settings file only costs the family's kit
    }
    return sfz[kFamigliaBatteria];
}

std::vector<std::string> SfzDellaCartella(const std::string& cartella) {
    std::vector<std::string> trovati;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing: the loop ends and
    // whatever was found so far is returned.
    for (fs::directory_iterator it(cartella, ec), fine; !ec && it != fine; it.increment(ec)) {
        const std::string p = it->path().string();
        if (FinisceSfz(p) && it->is_regular_file(ec)) trovati.push_back(p);
    }
    // Directory order is unspecified, and the combo needs a stable one.
    std::sort(trovati.begin(), trovati.end(), [](const std::string& a, const std::string& b) {
        return MinuscoleAscii(fs::path(a).filename().string()) < MinuscoleAscii(fs::path(b).filename().string());
    });
    return trovati;
}

}  // namespace

std::vector<std::string> RaccogliSfzBatteria(const std::string& cellaCanale10, const std::string& percorsoIni) {
    std::vector<std::string> kit;
    Aggiungi(kit, Pulito(cellaCanale10));
    Aggiungi(kit, SfzFamigliaBatteria(percorsoIni));
    // The folders are copied out before any neighbour is added, because Aggiungi grows kit and
    // that would invalidate a loop running over it.
    std::vector<std::string> cartelle;
    for (const auto& k : kit) {
        const std::string c = fs::path(k).parent_path().string();
        if (std::find(cartelle.begin(), cartelle.end(), c) == cartelle.end()) cartelle.push_back(c);
    }
    for (const auto& c : cartelle)
        for (const auto& p : SfzDellaCartella(c)) Aggiungi(kit, p);
    return kit;
}

std::vector<std::string> VociKitBatteria(bool inglese, bool sfz, const std::vector<std::string>& kitSfz) {
    // Nine fixed captions, items 0 to 8, so the first SFZ kit falls on item 9, which is
    // kPrimaVoceKitSfz. Adding or removing one means changing that constant too.
    std::vector<std::string> voci{inglese ? "As in the song" : "Come nel brano", "Standard (sf2)", "Room (sf2)",
                                  "Power (sf2)",  "Electronic (sf2)", "TR-808 (sf2)", "Jazz (sf2)",
                                  "Brush (sf2)",  "Orchestra (sf2)"};
    if (sfz)
        for (const auto& k : kitSfz) voci.push_back(fs::path(k).stem().string() + " (sfz)");
    return voci;
}

std::string CellaBatteriaGriglia(const TTestiGriglia& griglia) {
    if (griglia.Righe.size() <= 11 || griglia.Colonne < 2) return {};
    return griglia.Cella(1, 11);
}

bool ApplicaVoceKitGriglia(TTestiGriglia& griglia, int32_t voce, const std::vector<std::string>& kitSfz) {
    if (griglia.Righe.size() <= 11 || griglia.Colonne <= 1) return false;
    auto& riga = griglia.Righe[11];
    if (riga.size() < 2) riga.resize(2);
    // Item 11 gives k = 2, the third kit; item 0 gives -9 and falls through to the clearing
    // branch, as does an item past the end of the list.
    const int32_t k = voce - kPrimaVoceKitSfz;
    if (k >= 0 && k < static_cast<int32_t>(kitSfz.size())) {
        riga[1] = kitSfz[k];
        return true;
    }
    if (!FinisceSfz(Pulito(riga[1]))) return false;
    riga[1].clear();
    return true;
}

int32_t VoceKitSfzDellaCella(const TTestiGriglia& griglia, const std::vector<std::string>& kitSfz) {
    const std::string cella = MinuscoleAscii(Pulito(CellaBatteriaGriglia(griglia)));
    if (!FinisceSfz(cella)) return -1;
    for (size_t k = 0; k < kitSfz.size(); ++k)
        if (MinuscoleAscii(kitSfz[k]) == cella) return kPrimaVoceKitSfz + static_cast<int32_t>(k);
    return -1;
}
