/*
 * Defines the module's shared state and resets it by assigning a default instance, which removes
 * the hook.
 */
#include "analysis/stato_raddoppio.h"

TStatoRaddoppio StatoRaddoppio;

void ReimpostaStatoRaddoppio() { StatoRaddoppio = TStatoRaddoppio{}; }
