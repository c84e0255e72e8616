#include "balance/stato_bilanciamento.h"

#include "balance/bilancia_canali.h"
#include "balance/cache_loudness.h"
#include "balance/ingressi_bilanciamento.h"
#include "balance/registro_piatti.h"
#include "balance/registro_render.h"
#include "balance/regole_volume.h"
#include "balance/riferimento_sfz.h"
#include "balance/ruoli_mappa.h"

void ReimpostaStatoBilanciamento() {
    ReimpostaStatoMappaRuoli();
    ReimpostaStatoRegoleVolume();
    AzzeraCacheLoudness();
    AzzeraRiferimentoSfz();
    CalibrazioneSfzCanali = nullptr;
    UltimoBilancia = TUltimoBilancia{};
    InizioMotoreZero = 0;
    PulisciRenderParti();
    PulisciRenderPiatti();
}
