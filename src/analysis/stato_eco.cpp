/*
 * Keeps one process-wide record of delayed copies between channels, built on first use and reached
 * under a single mutex. Readers get a whole copy, so what they hold does not change when a later
 * detection replaces the record.
 */
#include "analysis/stato_eco.h"

#include <mutex>

namespace {

std::mutex& BloccoEco() {
    static std::mutex blocco;
    return blocco;
}

TStatoEcoSfasato& Stato() {
    static TStatoEcoSfasato stato;
    return stato;
}

}  // namespace

TStatoEcoSfasato StatoEcoSfasato() {
    std::lock_guard<std::mutex> guardia(BloccoEco());
    return Stato();
}

void ImpostaStatoEcoSfasato(const TStatoEcoSfasato& stato) {
    std::lock_guard<std::mutex> guardia(BloccoEco());
    Stato() = stato;
}

void AzzeraEcoSfasato() {
    std::lock_guard<std::mutex> guardia(BloccoEco());
    // The report is set aside first, because assigning a fresh state would erase it.
    std::string rapporto = std::move(Stato().UltimoEcoSfasato);
    Stato() = TStatoEcoSfasato();
    Stato().UltimoEcoSfasato = std::move(rapporto);
}

std::string PrendiUltimoEcoSfasato() {
    std::lock_guard<std::mutex> guardia(BloccoEco());
    std::string rapporto = std::move(Stato().UltimoEcoSfasato);
    Stato().UltimoEcoSfasato.clear();
    return rapporto;
}
