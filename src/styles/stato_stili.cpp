#include "styles/stato_stili.h"

TStatoStili StatoStili;

void ReimpostaStatoStili() {
    StatoStili = TStatoStili{};
}
