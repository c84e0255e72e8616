#include "settings/impostazioni_globali.h"

#include "settings/chiavi_impostazioni.h"
#include "settings/impostazioni_effettive.h"
#include "services/salva_ini.h"
#include "platform/file_ini.h"
#include "platform/file_semplici.h"

TImpostazioniGlobali ImpostazioniDiDefault() { return TImpostazioniGlobali{}; }

TImpostazioniGlobali CaricaImpostazioniGlobali(const std::string& percorso, bool applica) {
    if (platform::Esiste(percorso)) return CaricaImpostazioniGlobali(platform::FileIni(percorso), applica);
    const TImpostazioniGlobali impostazioni = ImpostazioniDiDefault();
    if (applica) DiffondiImpostazioni(impostazioni);
    return impostazioni;
}

TImpostazioniGlobali CaricaImpostazioniGlobali(const platform::FileIni& ini, bool applica) {
    TImpostazioniGlobali impostazioni = ImpostazioniDiDefault();
    LeggiChiaviFileImpostazioni(ini, impostazioni);
    LeggiChiaviOpzioni(ini, "Opzioni", impostazioni);
    if (impostazioni.DrumKit < -1 || impostazioni.DrumKit > 127) impostazioni.DrumKit = -1;
    if (applica) DiffondiImpostazioni(impostazioni);
    return impostazioni;
}

void SalvaImpostazioniGlobali(const std::string& percorso, const TImpostazioniGlobali& impostazioni) {
    platform::FileIni ini(percorso);
    SalvaImpostazioniGlobali(ini, impostazioni);
}

void SalvaImpostazioniGlobali(platform::FileIni& ini, const TImpostazioniGlobali& impostazioni) {
    ScriviChiaviFileImpostazioni(ini, impostazioni);
    ScriviChiaviOpzioni(ini, "Opzioni", impostazioni);
    // The same bytes need no new flushed copy: most saves (every song change) store what the
    // file already holds, and the flush is the slowest step of loading a song.
    if (!ini.Unchanged()) SalvaIni(ini);
}
