#include "ai/licenze_inventa.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/cartelle_sistema.h"
#include "platform/file_ini.h"
#include "platform/tempo.h"

std::string PercorsoIniInventa() { return platform::CartellaConfigurazioneUtente() + "/Tobrisa/inventa_audio.ini"; }

bool InventaLicenzeAccettate() {
    try {
        const std::string percorso = PercorsoIniInventa();
        std::error_code errore;
        if (!std::filesystem::is_regular_file(percorso, errore)) return false;
        const platform::FileIni ini(percorso);
        return ini.ReadString("Licenze", "Versione", "") == kVersioneLicenzeInventa;
    } catch (const std::exception&) {
        return false;
    }
}

void SalvaLicenzeAccettate() {
    try {
        const std::string percorso = PercorsoIniInventa();
        std::error_code errore;
        std::filesystem::create_directories(std::filesystem::path(percorso).parent_path(), errore);
        platform::FileIni ini(percorso);
        ini.WriteString("Licenze", "Versione", kVersioneLicenzeInventa);
        ini.WriteString("Licenze", "Data", platform::OraLocale("%Y-%m-%d %H:%M"));
        ini.UpdateFile();
    } catch (const std::exception&) {
        // Not recorded: the terms are asked again at the next opening.
    }
}
