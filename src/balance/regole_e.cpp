/*
 * Gives a stem that echoes another channel that channel's gain curve, shifted by the echo delay,
 * so both follow the same moves; channels with an active manual reference keep their own curve.
 */
#include <algorithm>

#include "analysis/mappa_eco.h"
#include "balance/regole_contesto.h"
#include "platform/arrotonda.h"

void RegolaEco(TContestoRuoli& x) {
    AggiornaMappaEco(x.FileMidi);
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        const int32_t c = x.Canali[static_cast<size_t>(i)];
        TProfiloLoudness& curva = x.Inviluppi[static_cast<size_t>(i)];
        if (c < 0 || c > 15 || curva.empty() || RiferimentoManualeAttivo(c)) continue;
        double ritardo = 0.0;
        const int32_t principale = CanaleEco(x.FileMidi, c, ritardo);
        if (principale == c) continue;
        int32_t j = -1;
        for (int32_t k = 0; k < NumeroStem(x); ++k) {
            if (x.Canali[static_cast<size_t>(k)] == principale) j = k;
        }
        if (j < 0 || x.Inviluppi[static_cast<size_t>(j)].empty()) continue;
        const TProfiloLoudness& fonte = x.Inviluppi[static_cast<size_t>(j)];
        const int64_t d = platform::Arrotonda(ritardo * 10.0);
        const int64_t ultima = static_cast<int64_t>(fonte.size()) - 1;
        for (size_t w = 0; w < curva.size(); ++w) {
            // A delay of 0.3 s is 3 windows: window 10 takes source window 7, and windows 0 to 3
            // all take window 0, as the clamp keeps the index inside the source.
            curva[w] = fonte[static_cast<size_t>(std::clamp(static_cast<int64_t>(w) - d, int64_t{0}, ultima))];
        }
    }
}
