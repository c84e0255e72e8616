/*
 * Collects per channel the ticks of controllers that hold or cut sound, then shortens a wanted
 * note extension so that it stops before them.
 */
#include "analysis/confini_pedale.h"

#include <cstddef>

namespace {

bool CanaleValido(int32_t canale) { return canale >= 0 && canale < 16; }

bool ControlloDiConfine(int32_t controllo) {
    switch (controllo) {
        case 64:   // sustain
        case 66:   // sostenuto
        case 120:  // all sound off
        case 121:  // reset all controllers
        case 123:  // all notes off
            return true;
        default:
            return false;
    }
}

}  // namespace

void AggiungiConfinePedale(TConfiniPedale& confini, int32_t canale, int32_t controllo, int64_t tick) {
    if (CanaleValido(canale) && ControlloDiConfine(controllo)) confini[static_cast<size_t>(canale)].push_back(tick);
}

int64_t FineNotaConPedale(const TConfiniPedale& confini, int32_t canale, int64_t inizio, int64_t fineVoluta) {
    int64_t fine = fineVoluta < inizio ? inizio : fineVoluta;
    if (!CanaleValido(canale)) return fine;
    // The end only shrinks, so the ticks may come in any order: from 100 towards 500, boundaries
    // 300 and then 200 give 299 and then 199.
    for (int64_t confine : confini[static_cast<size_t>(canale)])
        if (confine >= inizio && confine <= fine) fine = confine > inizio ? confine - 1 : inizio;
    return fine;
}
