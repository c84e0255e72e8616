/*
 * Loads the global settings from an ini file over their defaults and writes them back under the
 * same "Opzioni" section. A load can also spread the result to the shared states; a save does not.
 */
#include "app/impostazioni_globali.h"

#include <filesystem>
#include <system_error>

#include "app/chiavi_impostazioni.h"
#include "app/impostazioni_effettive.h"
#include "app/salva_ini.h"
#include "platform/file_ini.h"

namespace {

bool FileEsiste(const std::string& percorso) {
    std::error_code ec;
    return !percorso.empty() && std::filesystem::exists(percorso, ec);
}

}  // namespace

TImpostazioniGlobali ImpostazioniDiDefault() { return TImpostazioniGlobali{}; }

TImpostazioniGlobali CaricaImpostazioniGlobali(const std::string& percorso, bool applica) {
    TImpostazioniGlobali impostazioni = ImpostazioniDiDefault();
    // An empty path or a missing file leaves the defaults, which are still spread when applica is
    // true.
    if (FileEsiste(percorso)) {
        const platform::FileIni ini(percorso);
        LeggiChiaviFileImpostazioni(ini, impostazioni);
        LeggiChiaviOpzioni(ini, "Opzioni", impostazioni);
        // Keeps -1 to 127: 128 or -2 in the file becomes -1.
        if (impostazioni.DrumKit < -1 || impostazioni.DrumKit > 127) impostazioni.DrumKit = -1;
    }
    if (applica) DiffondiImpostazioni(impostazioni);
    return impostazioni;
}

void SalvaImpostazioniGlobali(const std::string& percorso, const TImpostazioniGlobali& impostazioni) {
    platform::FileIni ini(percorso);
    ScriviChiaviFileImpostazioni(ini, impostazioni);
    ScriviChiaviOpzioni(ini, "Opzioni", impostazioni);
    SalvaIni(ini);
}
