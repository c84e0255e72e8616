#include <filesystem>

#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "services/log_diagnosi.h"
#include "balance/bilancia_canali_interno.h"
#include "balance/misura_loudness_stem.h"
#include "balance/piatti_contestuali.h"
#include "balance/piatti_interno.h"
#include "balance/recupero_parti.h"
#include "balance/regole_volume.h"
#include "platform/file_ini.h"
#include "platform/tempo.h"

namespace {

// The last counted stem of MIDI channel 10; -1 for none.
int32_t StemBatteria(const TLavoroBilancio& x) {
    int32_t batteria = -1;
    for (size_t i = 0; i < x.Stem.size(); ++i) {
        if (x.Stem[i].Incluso && NomeHaCanale(x.Stem[i].Nome, 10)) batteria = static_cast<int32_t>(i);
    }
    return batteria;
}

void Piatti(const TLavoroBilancio& x, size_t batteria, const TControlliBilanciamento& controlli, bool rock,
            bool disco) {
    std::string messaggio;
    const TAmbientePiatti ambiente{RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg"), MisuraLoudnessParallela,
                                   [&controlli] { return ContinuaBilanciamento(controlli); }, rock, disco};
    RegolaPiattiContestuali(x.Stem, static_cast<int32_t>(batteria), ambiente, messaggio);
    if (!messaggio.empty()) LogDiagnosi(messaggio);
}

}  // namespace

void ModiArrangiamentoPiatti(const std::string& midi, bool& rock, bool& disco) {
    rock = false;
    disco = false;
    std::error_code errore;
    if (midi.empty() || !std::filesystem::exists(PercorsoSidecar(midi), errore)) return;
    const platform::FileIni ini(PercorsoSidecar(midi));
    const std::string tipo = ini.ReadString("Arrangiamento", "Tipo", "");
    rock = (tipo == "RocknrollBoogie" || tipo == "RockBlues" || tipo == "DiscoFunk") &&
           ini.ReadBool("Arrangiamento", "EquilibraCorpo", true);
    disco = rock && tipo == "DiscoFunk";
}

bool PiattiSenzaGuadagni(const TLavoroBilancio& x) {
    const int32_t batteria = StemBatteria(x);
    if (batteria < 0) return false;
    const TStemBilancio& stem = x.Stem[static_cast<size_t>(batteria)];
    return stem.Script.empty() && stem.Guadagno == 0.0;
}

void PiattiBilancio(TLavoroBilancio& x, const TControlliBilanciamento& controlli, const std::string& midi) {
    const int32_t batteria = StemBatteria(x);
    if (batteria < 0) return;
    const uint64_t inizio = platform::TickCountMs();
    bool rock = false;
    bool disco = false;
    ModiArrangiamentoPiatti(midi, rock, disco);
    StatoBilanciamento(controlli, "Controllo batteria contestuale...");
    if (RegolaVolumeAttiva('Y')) Piatti(x, static_cast<size_t>(batteria), controlli, rock, disco);
    LogDiagnosi("TEMPI bilanciamento - controllo piatti: " + std::to_string(platform::TickCountMs() - inizio) + " ms");
}
