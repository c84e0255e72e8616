#include "pipeline/configurazione_sidecar.h"

#include <filesystem>

#include "services/sidecar.h"
#include "soundfonts/percorsi_banchi.h"
#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

bool CaricaConfigurazioneSidecar(const std::string& midi, std::string& soundFont, TTestiGriglia& griglia,
                                 const std::string& percorsoIni) {
    if (midi.empty()) return false;
    const std::string prima = soundFont;
    std::string delBrano;
    const bool delBranoLetto = CaricaSidecarSf2Globale(midi, delBrano);
    if (delBranoLetto) soundFont = delBrano;
    // The grid's "Globale" row follows the field, and the relocation reads the bank there.
    bool cellaCambiata = false;
    if (delBranoLetto && griglia.Righe.size() > 1 && griglia.Colonne > 1 && griglia.Righe[1].size() > 1 &&
        griglia.Righe[1][1] != soundFont) {
        griglia.Righe[1][1] = soundFont;
        cellaCambiata = true;
    }
    int32_t corretti = 0;
    std::error_code ec;
    if (!TestoVuoto(soundFont) && !fs::is_regular_file(fs::absolute(soundFont, ec), ec))
        corretti = CorreggiPercorsiBanchi(griglia, soundFont, percorsoIni);
    return corretti > 0 || cellaCambiata || soundFont != prima;
}
