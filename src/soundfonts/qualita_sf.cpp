#include "soundfonts/qualita_sf.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <set>

#include "platform/formato_numeri.h"

namespace {

TProgrammiSF Da(int32_t primo, int32_t ultimo) {
    TProgrammiSF programmi;
    for (int32_t p = primo; p <= ultimo; ++p) programmi.push_back(p);
    return programmi;
}

// Sample sets one key plays across the velocity range, walked in 16 steps of 8.
int32_t StratiTasto(const TZoneSF& zone, int32_t tasto) {
    std::set<std::string> insiemi;
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t vel = 8 * i + 4;
        std::string campioni;
        for (const TZonaSF& z : zone) {
            if (z.NotaMin <= tasto && tasto <= z.NotaMax && z.VelMin <= vel && vel <= z.VelMax)
                campioni += std::to_string(z.Campione) + ",";
        }
        if (!campioni.empty()) insiemi.insert(campioni);
    }
    return static_cast<int32_t>(insiemi.size());
}

int32_t PuntiGradino(int32_t valore, int32_t tre, int32_t due, int32_t uno) {
    return valore >= tre ? 3 : valore >= due ? 2 : valore >= uno ? 1 : 0;
}

std::string Contato(int32_t n, const char* singolare, const char* plurale) {
    return std::to_string(n) + (n == 1 ? singolare : plurale);
}

}  // namespace

TQualitaSF QualitaVuota() { return TQualitaSF{}; }

TProgrammiSF ProgrammiFamigliaSF(int32_t famiglia) {
    switch (famiglia) {
        case 0: return {0, 1, 2, 3, 6, 7};
        case 2: return Da(16, 20);
        case 3: return {24, 25};
        case 5: return {40, 41, 42, 43, 44, 45, 47};
        case 16: return {0};
        case 17: return {4, 5};
        case 18: return {46};
        case 19: return Da(21, 23);
        case 20: return Da(26, 31);
        case 21: return Da(80, 87);
        case 22: return {26, 27};
        default: break;
    }
    if (famiglia < 0 || famiglia >= kFamiglieSF) return {};
    return Da(8 * famiglia, 8 * famiglia + 7);
}

void AnalizzaZoneSF(const TZoneSF& zone, bool batteria, TQualitaSF& qualita) {
    std::vector<std::bitset<128>> visti(128);
    int32_t coppie = 0;
    for (const TZonaSF& z : zone) {
        if (z.NotaMin < 0 || z.NotaMin > 127 || z.NotaMax < 0 || z.NotaMax > 127) continue;
        if (visti[static_cast<size_t>(z.NotaMin)].test(static_cast<size_t>(z.NotaMax))) continue;
        visti[static_cast<size_t>(z.NotaMin)].set(static_cast<size_t>(z.NotaMax));
        ++coppie;
    }
    qualita.ZoneTastiera = coppie;
    // Kick, snare and closed hi-hat for a kit; three octaves of C otherwise.
    const std::array<int32_t, 3> sonde = batteria ? std::array<int32_t, 3>{36, 38, 42} : std::array<int32_t, 3>{48, 60, 72};
    int32_t strati = 0;
    for (const int32_t tasto : sonde) strati = std::max(strati, StratiTasto(zone, tasto));
    qualita.LivelliDinamica = strati;
}

void CalcolaPuntiQualitaSF(TQualitaSF& q) {
    int32_t punti = PuntiGradino(q.ZoneTastiera, 30, 12, 5) + PuntiGradino(q.LivelliDinamica, 5, 3, 2);
    if (q.FrequenzaCampioni >= 44100) ++punti;
    if (q.BitCampioni >= 24) ++punti;
    if (q.Stereo) ++punti;
    if (q.DimensioneMB >= 20.0) ++punti;
    if (q.CampioniMancanti > 0) punti -= 3;
    q.Punti = std::clamp(punti, 0, 10);
}

std::string DescriviQualitaSF(const TQualitaSF& q) {
    if (!q.Valida) return "qualità non misurabile";
    std::string testo = "qualità " + std::to_string(q.Punti) + "/10: " +
                        Contato(q.ZoneTastiera, " campione sulla tastiera", " campioni sulla tastiera") + ", " +
                        Contato(q.LivelliDinamica, " livello di dinamica", " livelli di dinamica");
    if (q.RoundRobin >= 2) testo += ", " + std::to_string(q.RoundRobin) + " alternanze (round robin)";
    if (q.FrequenzaCampioni > 0) testo += ", " + platform::FormatFloat("0.#", q.FrequenzaCampioni / 1000.0) + " kHz";
    if (q.BitCampioni > 0) testo += ", " + std::to_string(q.BitCampioni) + " bit";
    testo += q.Stereo ? ", stereo" : ", mono";
    if (q.DimensioneMB >= 0.05) testo += ", " + platform::FormatFloat("0.#", q.DimensioneMB) + " MB";
    if (q.CampioniMancanti > 0)
        testo += ", " + std::to_string(q.CampioniMancanti) + " campioni mancanti su " + std::to_string(q.CampioniTotali);
    return testo;
}
