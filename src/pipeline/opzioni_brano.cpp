#include "pipeline/opzioni_brano.h"

#include <filesystem>

#include "settings/impostazioni_effettive.h"
#include "settings/opzioni_finestra.h"

TImpostazioniGlobali OpzioniBranoDefault() {
    TImpostazioniGlobali o = ImpostazioniDiDefault();
    ApplicaInsiemeInizialeBrano(o);
    return o;
}

void ImpostaOpzioniBranoDefault(const std::string& Midi) {
    std::error_code ec;
    if (Midi.empty() || !std::filesystem::is_regular_file(Midi, ec)) return;
    if (SidecarHaOverrideOpzioni(Midi)) return;
    SalvaSidecarOpzioni(Midi, OpzioniBranoDefault());
}
