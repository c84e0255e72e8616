/*
 * Answers how many copies of a note sound at a tick without replaying the events.
 * ContaNoteSuonanti stores runs of non-decreasing ticks with running totals for each channel and
 * note. SuonanoAlTick finds the last entry due in each run and chains the runs in order, and
 * DissonanzeAlTick puts that question for the notes a semitone away.
 */
#include <algorithm>

#include "midi/ruota_chitarra.h"

TNoteSuonanti ContaNoteSuonanti(const std::vector<std::span<const TEventoMidi>>& liste) {
    TNoteSuonanti s;
    for (const auto& lista : liste) {
        for (const TEventoMidi& e : lista) {
            if (!e.ENota() || e.Dato1 > 127) continue;
            auto& tratti = s.Tratti[e.Canale][e.Dato1];
            // The binary search needs sorted ticks, so a tick that goes back opens a new run;
            // equal ticks stay together.
            if (tratti.empty() || tratti.back().Tick.back() > e.Tick) tratti.emplace_back();
            TNoteSuonanti::TTratto& t = tratti.back();
            // +1 is max(x + 1, 0) and -1 with the floor at zero max(x - 1, 0) for x >= 0;
            // g after f is max(x + a1 + a2, max(b1 + a2, b2)).
            const int32_t passo = e.ENotaOn() ? 1 : -1;
            const int32_t somma = t.Somma.empty() ? 0 : t.Somma.back();
            const int32_t minimo = t.Minimo.empty() ? 0 : t.Minimo.back();
            t.Tick.push_back(e.Tick);
            // On, off, off, on gives sums 1, 0, -1, 0 and floors 1, 0, 0, 1: a count of 0 before
            // the run ends at max(0 + 0, 1) = 1, a count of 2 at 2.
            t.Somma.push_back(somma + passo);
            t.Minimo.push_back(std::max(minimo + passo, 0));
        }
    }
    return s;
}

int32_t SuonanoAlTick(const TNoteSuonanti& suonanti, int canale, int nota, int64_t tick) {
    int32_t conta = 0;
    for (const TNoteSuonanti::TTratto& t : suonanti.Tratti[canale][nota]) {
        // Events at the tick itself count as already happened.
        const size_t k = static_cast<size_t>(std::upper_bound(t.Tick.begin(), t.Tick.end(), tick) - t.Tick.begin());
        if (k > 0) conta = std::max(conta + t.Somma[k - 1], t.Minimo[k - 1]);
    }
    return conta;
}

int32_t DissonanzeAlTick(const TNoteSuonanti& suonanti, int canale, int64_t tick, int nota) {
    int32_t dissonanze = 0;
    for (int c = 0; c < 16; ++c) {
        if (c == kCanaleBatteria || c == canale) continue;
        for (int n = 0; n < 128; ++n) {
            // Adding 12 lifts negative remainders: 60 against 61 gives 11, against 71 gives 1.
            const int intervallo = ((nota - n) % 12 + 12) % 12;
            if ((intervallo == 1 || intervallo == 11) && SuonanoAlTick(suonanti, c, n, tick) > 0) ++dissonanze;
        }
    }
    return dissonanze;
}
