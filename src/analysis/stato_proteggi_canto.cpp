/*
 * Builds the shared switches on first use and resets them by assigning a default instance.
 */
#include "analysis/stato_proteggi_canto.h"

TStatoProteggiCanto& StatoProteggiCanto() {
    static TStatoProteggiCanto stato;
    return stato;
}

void AzzeraStatoProteggiCanto() { StatoProteggiCanto() = TStatoProteggiCanto{}; }
