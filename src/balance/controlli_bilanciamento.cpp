/*
 * Reads the optional cancel flag and status callback; a missing one means not cancelled or no
 * output.
 */
#include "balance/controlli_bilanciamento.h"

bool AnnullamentoRichiesto(const TControlliBilanciamento& controlli) {
    return controlli.Annulla != nullptr && controlli.Annulla->load();
}

void StatoBilanciamento(const TControlliBilanciamento& controlli, const std::string& testo) {
    if (controlli.Stato) controlli.Stato(testo);
}
