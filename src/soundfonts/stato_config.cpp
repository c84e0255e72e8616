#include "soundfonts/stato_config.h"

#include "soundfonts/opcode_sfz.h"

TStatoConfigManager StatoConfigManager;

void ReimpostaStatoSoundfont() {
    StatoConfigManager = TStatoConfigManager{};
    AzzeraCacheSfz();
}
