#include "midi/analisi_ruoli.h"

#include <algorithm>


namespace {


}  // namespace

void RuoliCanali(const TArrayEventi& eventi, std::array<int32_t, 16>& ruoli) {
    std::array<int32_t, 16> suonanti{}, massimo{};
    std::array<int64_t, 16> conteggio{}, somma{};
    for (const TEventoMidi& e : eventi) {
        const size_t c = e.Canale & 0x0F;
        if (e.ENotaOn()) {
            massimo[c] = std::max(massimo[c], ++suonanti[c]);
            somma[c] += e.Dato1;
            ++conteggio[c];
        } else if (e.ENotaOff() && suonanti[c] > 0) {
            --suonanti[c];
        }
    }
    for (size_t c = 0; c < 16; ++c) {
        if (c == kCanaleBatteria) ruoli[c] = rcBatteria;
        else if (conteggio[c] == 0) ruoli[c] = rcNessuno;
        else if (somma[c] / conteggio[c] <= 48) ruoli[c] = rcBasso;
        else if (massimo[c] >= 3) ruoli[c] = rcAccordi;
        else ruoli[c] = rcMelodia;
    }
}

int32_t ClasseFamigliaGM(int32_t p) {
    if ((p >= 0 && p <= 7) || (p >= 16 && p <= 19) || (p >= 24 && p <= 31)) return 0;
    if ((p >= 40 && p <= 55) || (p >= 88 && p <= 95)) return 1;
    if (p >= 56 && p <= 79) return 2;
    return 3;
}

void AnalisiLegato(const TArrayEventi& eventi, uint16_t divisione, std::array<int32_t, 16>& primiProgrammi,
                   std::array<double, 16>& quoteLunghe) {
    const int64_t soglia = std::max(1, divisione * 3 / 4);
    primiProgrammi.fill(-1);
    std::array<int64_t, 16> note{}, lunghe{};
    std::array<std::array<int64_t, 128>, 16> inizio{};
    std::array<std::array<bool, 128>, 16> aperta{};
    for (const TEventoMidi& e : eventi) {
        const size_t c = e.Canale & 0x0F;
        const size_t n = e.Dato1 & 0x7F;
        if (e.Tipo == 0xC0 && primiProgrammi[c] == -1) {
            primiProgrammi[c] = e.Dato1;
        } else if (e.ENotaOn()) {
            inizio[c][n] = e.Tick;
            aperta[c][n] = true;
        } else if (e.ENotaOff() && aperta[c][n]) {
            ++note[c];
            if (e.Tick - inizio[c][n] >= soglia) ++lunghe[c];
            aperta[c][n] = false;
        }
    }
    for (size_t c = 0; c < 16; ++c) {
        quoteLunghe[c] = note[c] > 0 ? static_cast<double>(lunghe[c]) / static_cast<double>(note[c]) : 0.0;
    }
}
