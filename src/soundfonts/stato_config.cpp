#include "soundfonts/stato_config.h"

TStatoConfigManager StatoConfigManager;
