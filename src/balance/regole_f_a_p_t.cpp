/*
 * Corrects the curves in four separate chain steps: one keeps accompaniment near its typical gain,
 * one lifts parts left nearly alone, one lowers strings and pads below the drums, and one bounds
 * how fast a gain may change. They edit x.Inviluppi in place, so a later step works on what the
 * earlier ones left. Typical values are medians over audible windows, and the first three steps
 * leave a stem alone when it has fewer than kFinestreMinime of them.
 */
#include <algorithm>
#include <cmath>

#include "balance/curve_ruoli.h"
#include "balance/regole_contesto.h"
#include "midi/evento_midi.h"

namespace {

// Fewest audible windows (2 s) for a typical level.
constexpr size_t kFinestreMinime = 20;

bool AccompagnamentoOIncerto(const TRuoloLocale* r) {
    // A missing second counts as neither, so callers can pass the result of SecondoStem unchecked.
    return r != nullptr && (r->Ruolo == rmIncerto || r->Ruolo == rmAccompagnamento);
}

bool CanaleMelodico(const TContestoRuoli& x, int32_t i) {
    const int32_t c = x.Canali[static_cast<size_t>(i)];
    return c >= 0 && c <= 15 && c != kCanaleBatteria;
}

// Level plus curve over the stem's audible windows.
TProfiloLoudness LivelliSentiti(const TContestoRuoli& x, int32_t i) {
    const TProfiloLoudness& curva = x.Inviluppi[static_cast<size_t>(i)];
    TProfiloLoudness valori;
    for (int32_t w = 0; w < static_cast<int32_t>(curva.size()); ++w) {
        double livello = 0.0;
        if (LivelloStem(x, i, w, livello)) valori.push_back(livello + curva[static_cast<size_t>(w)]);
    }
    return valori;
}

void FasciaStem(TContestoRuoli& x, int32_t i) {
    TProfiloLoudness& curva = x.Inviluppi[static_cast<size_t>(i)];
    const int32_t n = static_cast<int32_t>(curva.size());
    TProfiloLoudness valori;
    for (int32_t w = 0; w < n; ++w) {
        double livello = 0.0;
        if (LivelloStem(x, i, w, livello) && AccompagnamentoOIncerto(SecondoStem(x, i, w))) {
            valori.push_back(curva[static_cast<size_t>(w)]);
        }
    }
    if (valori.size() < kFinestreMinime) return;
    const double m = MedianaInviluppo(valori);
    // The median comes from audible windows, but the band is applied to the inaudible
    // accompaniment windows too. With m at -2 the curve is held between -6 and +1.
    for (int32_t w = 0; w < n; ++w) {
        if (AccompagnamentoOIncerto(SecondoStem(x, i, w))) {
            curva[static_cast<size_t>(w)] = std::clamp(curva[static_cast<size_t>(w)], m - 4.0, m + 3.0);
        }
    }
}

// Nothing but basses, drums and rmBase parts plays with stem i in the window's second.
bool Isolato(const TContestoRuoli& x, int32_t i, int32_t w) {
    // What counts is activity in the role map, not the measured level, and another stem on the
    // same channel counts as well. A stem with no role in that second does not end the isolation.
    for (int32_t j = 0; j < NumeroStem(x); ++j) {
        const int32_t c = x.Canali[static_cast<size_t>(j)];
        if (j == i || c == kCanaleBatteria) continue;
        const TRuoloLocale* r = SecondoCanale(x, c, w);
        int32_t programma = -1;
        const bool basso = ProgrammaStem(x, j, programma) && EBasso(programma);
        if (r != nullptr && r->Attivo && r->Ruolo != rmBase && !basso) return false;
    }
    return true;
}

void ArmonicoStem(TContestoRuoli& x, int32_t i) {
    const TProfiloLoudness valori = LivelliSentiti(x, i);
    if (valori.size() < kFinestreMinime) return;
    const double m = MedianaInviluppo(valori);
    TProfiloLoudness& curva = x.Inviluppi[static_cast<size_t>(i)];
    for (int32_t w = 0; w < static_cast<int32_t>(curva.size()); ++w) {
        double livello = 0.0;
        if (!LivelloStem(x, i, w, livello) || !AccompagnamentoOIncerto(SecondoStem(x, i, w)) || !Isolato(x, i, w)) continue;
        double& g = curva[static_cast<size_t>(w)];
        // With m -20, g -3 and a heard level of -30, 9 dB are missing up to m - 1; the step limit
        // makes that 6 and g becomes +3. The median was taken before the loop, so raised windows
        // do not move the target.
        if (livello + g < m - 1.0) g = std::min(6.0, g + std::min(6.0, (m - 1.0) - (livello + g)));
    }
}

void PendenzaStem(TContestoRuoli& x, int32_t i) {
    TProfiloLoudness& curva = x.Inviluppi[static_cast<size_t>(i)];
    int32_t programma = 0;
    const bool pad = ProgrammaStem(x, i, programma) && EArchiPad(programma);
    const double discesa = pad ? 0.15 : 0.3;
    const double salita = pad ? 0.08 : 0.15;
    const int32_t n = static_cast<int32_t>(curva.size());
    std::vector<bool> udibile(static_cast<size_t>(n));
    for (int32_t w = 0; w < n; ++w) {
        double livello = 0.0;
        udibile[static_cast<size_t>(w)] = LivelloStem(x, i, w, livello);
    }
    // The backward pass limits falls by lowering the windows before them: 0, 0, -1 with a step of
    // 0.3 becomes -0.4, -0.7, -1. Both passes only lower, and pairs with an inaudible window are
    // skipped, so the gain may still jump there.
    for (int32_t w = n - 2; w >= 0; --w) {
        const size_t k = static_cast<size_t>(w);
        if (udibile[k] && udibile[k + 1]) curva[k] = std::min(curva[k], curva[k + 1] + discesa);
    }
    // Running second does not spoil the fall limit: a window lowered here still lies above its
    // left neighbour, and its fall to the right only gets smaller.
    for (int32_t w = 1; w < n; ++w) {
        const size_t k = static_cast<size_t>(w);
        if (udibile[k] && udibile[k - 1]) curva[k] = std::min(curva[k], curva[k - 1] + salita);
    }
}

}  // namespace

void RegolaFasciaAccompagnamento(TContestoRuoli& x) {
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        if (!x.Inviluppi[static_cast<size_t>(i)].empty() && CanaleMelodico(x, i)) FasciaStem(x, i);
    }
}

void RegolaArmonicoIsolato(TContestoRuoli& x) {
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        int32_t programma = -1;
        const bool escluso = ProgrammaStem(x, i, programma) && (EBasso(programma) || EArchiPad(programma));
        if (!x.Inviluppi[static_cast<size_t>(i)].empty() && CanaleMelodico(x, i) && !escluso) ArmonicoStem(x, i);
    }
}

void RegolaArchiSottoBatteria(TContestoRuoli& x) {
    int32_t batteria = -1;
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        if (x.Canali[static_cast<size_t>(i)] == kCanaleBatteria) batteria = i;
    }
    if (batteria < 0 || x.Inviluppi[static_cast<size_t>(batteria)].empty()) return;
    const TProfiloLoudness livelliBatteria = LivelliSentiti(x, batteria);
    if (livelliBatteria.size() < kFinestreMinime) return;
    const double dm = MedianaInviluppo(livelliBatteria);
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        int32_t programma = -1;
        TProfiloLoudness& curva = x.Inviluppi[static_cast<size_t>(i)];
        const int32_t c = x.Canali[static_cast<size_t>(i)];
        if (c < 0 || c == kCanaleBatteria || curva.empty() || !ProgrammaStem(x, i, programma) || !EArchiPad(programma)) continue;
        const TProfiloLoudness valori = LivelliSentiti(x, i);
        if (valori.size() < kFinestreMinime) continue;
        // The target is 3 dB under the drums' median: drums at -18 and a pad at -16 give a cut of
        // 5, and the pad lands at -21. Subtracting one amount from the whole curve keeps its
        // shape.
        const double taglio = std::min(12.0, MedianaInviluppo(valori) - (dm - 3.0));
        if (taglio <= 0.05) continue;
        for (double& g : curva) g -= taglio;
        x.Rapporto += "archi/pad " + NomeFileStem(x.Stem[static_cast<size_t>(i)]) + " sotto la batteria: -" +
                      Decimali(taglio, 1) + " dB; ";
    }
}

void RegolaPendenza(TContestoRuoli& x) {
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        // A single window has no neighbour to slope towards.
        if (x.Inviluppi[static_cast<size_t>(i)].size() >= 2) PendenzaStem(x, i);
    }
}
