#include "balance/profilo_loudness.h"

#include <cmath>
#include <string_view>

#include "platform/arrotonda.h"
#include "platform/formato_numeri.h"

namespace {

// The number that follows the first occurrence of the label, after its blanks, up to the
// next blank; false when the label is missing or the text is no finite number.
bool NumeroDopo(std::string_view riga, std::string_view etichetta, double& valore) {
    size_t inizio = riga.find(etichetta);
    if (inizio == std::string_view::npos) return false;
    inizio += etichetta.size();
    while (inizio < riga.size() && riga[inizio] == ' ') ++inizio;
    size_t fine = riga.find(' ', inizio);
    if (fine == std::string_view::npos) fine = riga.size();
    return platform::LeggiReale(riga.substr(inizio, fine - inizio), valore) && std::isfinite(valore);
}

}  // namespace

void AggiungiProfiloLoudness(const std::string& riga, TProfiloLoudness& profilo) {
    double t = 0.0;
    double m = 0.0;
    if (!NumeroDopo(riga, "t:", t) || !NumeroDopo(riga, "M:", m)) return;
    if (t < 0.0 || t > 200000.0) return;
    const int64_t k = platform::Arrotonda(t * 10.0) - 1;
    if (k < 0 || k >= static_cast<int64_t>(kMaxFinestreProfilo)) return;
    const size_t indice = static_cast<size_t>(k);
    if (indice >= profilo.size()) profilo.resize(indice + 1, kLoudnessFinestraVuota);
    profilo[indice] = m;
}
