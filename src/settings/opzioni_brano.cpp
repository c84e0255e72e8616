#include "settings/chiavi_impostazioni.h"
#include "settings/impostazioni_effettive.h"
#include "services/salva_ini.h"
#include "services/sidecar.h"
#include "platform/file_ini.h"

namespace {

constexpr const char* kSezioneOpzioni = "OpzioniBrano";

}  // namespace

bool SidecarHaOverrideOpzioni(const std::string& midi) {
    if (!SidecarEsiste(midi)) return false;
    return SidecarHaOverrideOpzioni(platform::FileIni(PercorsoSidecar(midi)));
}

bool SidecarHaOverrideOpzioni(const platform::FileIni& sidecar) {
    return sidecar.ReadBool(kSezioneOpzioni, "Override", false);
}

void SalvaSidecarOpzioni(const std::string& midi, const TImpostazioniGlobali& impostazioni) {
    if (midi.empty()) return;
    CreaCartellaFilesDelMidi(midi);
    platform::FileIni ini(PercorsoSidecar(midi));
    ini.WriteBool(kSezioneOpzioni, "Override", true);
    ScriviChiaviOpzioni(ini, kSezioneOpzioni, impostazioni);
    SalvaIni(ini);
}
