#include <string>

#include "services/salva_ini.h"
#include "services/sidecar.h"
#include "platform/file_ini.h"

namespace {

constexpr const char* kCanali = "Canali";
constexpr const char* kVolume = "Volume";
constexpr const char* kMuto = "Muto";
constexpr const char* kTonalita = "Tonalita";
constexpr const char* kGlobale = "Globale";

}  // namespace

bool SidecarGrigliaSalvata(const std::string& midi) {
    if (!SidecarEsiste(midi)) return false;
    return platform::FileIni(PercorsoSidecar(midi)).ReadBool(kCanali, "GrigliaSalvata", false);
}

bool CaricaSidecarSf2Globale(const std::string& midi, std::string& soundFont) {
    soundFont.clear();
    if (!SidecarEsiste(midi)) return false;
    const platform::FileIni ini(PercorsoSidecar(midi));
    if (!ini.ValueExists(kCanali, kGlobale)) return false;
    soundFont = ini.ReadString(kCanali, kGlobale, "");
    return true;
}

void SalvaSidecarSf2Globale(const std::string& midi, const std::string& soundFont) {
    if (midi.empty()) return;
    CreaCartellaFilesDelMidi(midi);
    platform::FileIni ini(PercorsoSidecar(midi));
    ini.WriteString(kCanali, kGlobale, soundFont);
    SalvaIni(ini);
}

bool CaricaSidecarGriglia(const std::string& midi, std::string& soundFont, int32_t& volume,
                          TCanaliSidecarArray& canali) {
    soundFont.clear();
    for (TCanaleSidecarInfo& canale : canali) canale.SoundFont.clear();
    if (!SidecarEsiste(midi)) return false;
    const platform::FileIni ini(PercorsoSidecar(midi));
    soundFont = ini.ReadString(kCanali, kGlobale, "");
    volume = ini.ReadInteger(kVolume, kGlobale, 100);
    for (int n = 1; n <= 16; ++n) {
        const std::string chiave = std::to_string(n);
        TCanaleSidecarInfo& canale = canali[static_cast<size_t>(n - 1)];
        canale.SoundFont = ini.ReadString(kCanali, chiave, "");
        canale.Volume = ini.ReadInteger(kVolume, chiave, 100);
        canale.Muto = ini.ReadBool(kMuto, chiave, false);
        canale.Tonalita = ini.ReadInteger(kTonalita, chiave, 0);
    }
    return true;
}

void SalvaSidecarGriglia(const std::string& midi, const std::string& soundFont, int32_t volume,
                         const TCanaliSidecarArray& canali) {
    if (midi.empty()) return;
    CreaCartellaFilesDelMidi(midi);
    platform::FileIni ini(PercorsoSidecar(midi));
    if (!soundFont.empty()) {
        ini.WriteString(kCanali, kGlobale, soundFont);
    } else {
        ini.DeleteKey(kCanali, kGlobale);
    }
    ini.WriteInteger(kVolume, kGlobale, volume);
    ini.WriteBool(kCanali, "GrigliaSalvata", true);
    for (int n = 1; n <= 16; ++n) {
        const std::string chiave = std::to_string(n);
        const TCanaleSidecarInfo& canale = canali[static_cast<size_t>(n - 1)];
        if (!canale.SoundFont.empty()) {
            ini.WriteString(kCanali, chiave, canale.SoundFont);
        } else {
            ini.DeleteKey(kCanali, chiave);
        }
        if (canale.Volume != 100) {
            ini.WriteInteger(kVolume, chiave, canale.Volume);
        } else {
            ini.DeleteKey(kVolume, chiave);
        }
        if (canale.Muto) {
            ini.WriteBool(kMuto, chiave, true);
        } else {
            ini.DeleteKey(kMuto, chiave);
        }
        if (canale.Tonalita != 0) {
            ini.WriteInteger(kTonalita, chiave, canale.Tonalita);
        } else {
            ini.DeleteKey(kTonalita, chiave);
        }
    }
    SalvaIni(ini);
}
