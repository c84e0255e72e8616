#include "pipeline/controlli_render.h"

#include <cstdio>
#include <cstdlib>

#include "settings/impostazioni_globali.h"

std::string TestoTonalita(int32_t p, bool inglese) {
    const bool uno = std::abs(p) == 1;
    const char* unita = inglese ? (uno ? " semitone" : " semitones") : (uno ? " semitono" : " semitoni");
    return (p > 0 ? "+" : "") + std::to_string(p) + unita;
}

std::string TestoCanaleMuto(int32_t p, bool inglese) {
    if (p == 0) return inglese ? "None" : "Nessuno";
    return std::to_string(p);
}

int32_t KitDaVoce(int32_t voce) { return (voce >= 1 && voce <= 8) ? DrumKitValori[voce] : -1; }

int32_t VoceDaKit(int32_t programma) {
    int32_t voce = 0;
    for (int32_t i = 0; i < 9; ++i)
        if (DrumKitValori[i] == programma) voce = i;
    return voce;
}

namespace {

void ScriviMuto(TTestiGriglia& g, int32_t canale, bool muto, int32_t a, int32_t b, int32_t pa, int32_t pb) {
    if (canale < 1 || canale > 16 || g.Colonne <= 4 || canale + 1 >= static_cast<int32_t>(g.Righe.size())) return;
    auto& riga = g.Righe[canale + 1];
    if (riga.size() <= 4) return;
    riga[4] = muto ? "Si" : "No";
    char testo[160];
    std::snprintf(testo, sizeof testo,
                  "mute griglia ch%d -> %s (sincronizzazione dai selettori: primo %d, secondo %d, precedenti %d e %d)",
                  canale, riga[4].c_str(), a, b, pa, pb);
    LogDiagnosi(testo);
}

}  // namespace

bool SincronizzaMuteGriglia(TTestiGriglia& g, int32_t a, int32_t b, int32_t& pa, int32_t& pb) {
    if (pa > 0 && pa != a) ScriviMuto(g, pa, pa == b, a, b, pa, pb);
    if (pb > 0 && pb != b) ScriviMuto(g, pb, pb == a, a, b, pa, pb);
    if (a > 0) ScriviMuto(g, a, true, a, b, pa, pb);
    if (b > 0) ScriviMuto(g, b, true, a, b, pa, pb);
    pa = a;
    pb = b;
    return g.Colonne > 4;
}
