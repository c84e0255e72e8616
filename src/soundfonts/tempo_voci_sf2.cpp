#include "soundfonts/tempo_voci_sf2.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "soundfonts/info_sf2.h"
#include "soundfonts/zone_sf2.h"

namespace {

// Seconds a voice of the zone sounds for a key held that long.
double SecondiVoce(const TInfoSF2& info, const TZonaSF& z, double tenuta) {
    const double suona = tenuta + std::exp2(std::clamp(z.RilascioTc, -12000, 8000) / 1200.0);
    const uint16_t modi = z.ModiCampione & 3U;
    const TSampleSF2& c = info.Campioni[static_cast<size_t>(z.Campione)];
    // A compressed sample's offsets count bytes, not frames: its length is not known here.
    if (modi == 1 || modi == 3 || (c.Tipo & kSampleCompresso) != 0 || c.Frequenza == 0 || c.Fine <= c.Inizio)
        return suona;
    return std::min(suona, static_cast<double>(c.Fine - c.Inizio) / c.Frequenza);
}

}  // namespace

double SecondiVociSF2(const std::string& Sf2, int32_t Banco, int32_t Programma, const std::vector<TNotaTenuta>& Note) {
    TInfoSF2 info;
    if (!info.Carica(Sf2)) return -1.0;
    const std::optional<uint32_t> preset = ScegliPresetSF2(info, Banco, Programma);
    if (!preset) return -1.0;
    const TZoneSF zone = info.ZonePreset(static_cast<int32_t>(*preset));
    double secondi = 0.0;
    for (const TNotaTenuta& n : Note) {
        for (const TZonaSF& z : zone) {
            if (n.Tasto >= z.NotaMin && n.Tasto <= z.NotaMax && n.Velocita >= z.VelMin && n.Velocita <= z.VelMax)
                secondi += SecondiVoce(info, z, n.Secondi);
        }
    }
    return secondi;
}
