/*
 * Appends under the lock and hands over the whole text by swapping it with an empty string.
 */
#include "midi/testo_rapporto.h"

void TTestoRapporto::Accoda(std::string_view testo) {
    const std::lock_guard<std::mutex> blocco(guardia_);
    testo_ += testo;
}

std::string TTestoRapporto::Prendi() {
    const std::lock_guard<std::mutex> blocco(guardia_);
    std::string preso;
    preso.swap(testo_);
    return preso;
}
