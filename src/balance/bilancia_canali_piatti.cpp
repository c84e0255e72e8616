#include "audio/log_diagnosi.h"
#include "balance/bilancia_canali_interno.h"
#include "balance/controlli_bilanciamento.h"
#include "platform/tempo.h"

namespace {

// The last counted stem of MIDI channel 10; -1 for none.
int32_t StemBatteria(const TLavoroBilancio& x) {
    int32_t batteria = -1;
    for (size_t i = 0; i < x.Stem.size(); ++i) {
        if (x.Inclusi[i] && NomeHaCanale(x.Nomi[i], 10)) batteria = static_cast<int32_t>(i);
    }
    return batteria;
}

}  // namespace

void PiattiBilancio(TLavoroBilancio& x, const TControlliBilanciamento& controlli, const std::string& midi) {
    (void)midi;
    if (StemBatteria(x) < 0) return;
    const uint64_t inizio = platform::TickCountMs();
    StatoBilanciamento(controlli, "Controllo batteria contestuale...");
    LogDiagnosi("TEMPI bilanciamento - controllo piatti: " + std::to_string(platform::TickCountMs() - inizio) + " ms");
}
