#include "soundfonts/sf2_preset.h"

#include "soundfonts/info_sf2.h"

int32_t Sf2HaPreset(const std::string& percorso, int32_t banco, int32_t programma) {
    TInfoSF2 info;
    if (!info.Carica(percorso)) return -1;
    if (info.NumPreset() == 1) return 1;
    for (int32_t i = 0; i < info.NumPreset(); ++i) {
        const TPresetSF2& p = info.Preset[static_cast<size_t>(i)];
        if (p.Banco == banco && p.Programma == programma) return 1;
    }
    return 0;
}

bool Sf2PresetUnico(const std::string& percorso, int32_t& banco, int32_t& programma) {
    banco = 0;
    programma = 0;
    TInfoSF2 info;
    if (!info.Carica(percorso) || info.NumPreset() != 1) return false;
    banco = info.Preset[0].Banco;
    programma = info.Preset[0].Programma;
    return true;
}

bool Sf2ContienePreset(const std::string& percorso, int32_t programma) {
    TInfoSF2 info;
    if (!info.Carica(percorso)) return false;
    for (int32_t i = 0; i < info.NumPreset(); ++i) {  // the terminal record is no preset
        const TPresetSF2& p = info.Preset[static_cast<size_t>(i)];
        if (p.Banco == 0 && p.Programma == programma) return true;
    }
    return false;
}
