#include "soundfonts/stato_config.h"

#include "soundfonts/opcode_sfz.h"
#include "soundfonts/sfz_automatici.h"

TStatoConfigManager StatoConfigManager;

void ReimpostaStatoSoundfont() {
    StatoConfigManager = TStatoConfigManager{};
    AzzeraCacheSfz();
    ReimpostaStatoSfzAutomatici();
}
