#include "app/stato_config.h"

TStatoConfigManager StatoConfigManager;
