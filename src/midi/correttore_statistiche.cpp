/*
 * Measures each channel's notes and expression and words the differences as report lines. The same
 * count is taken before and after the passes, into two sets that are then compared channel by
 * channel. Totals add up over all tracks, but open notes and the last CC11 value are followed
 * within one track only.
 */
#include "midi/correttore_statistiche.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>


namespace {

// Compares totals, not events: one velocity raised by 5 and another lowered by 5 leave the sums
// equal, and the channel counts as unchanged.
bool UgualiStatistiche(const TStatisticheCanale& a, const TStatisticheCanale& b) {
    return a.NumCC11 == b.NumCC11 && a.NumCC1 == b.NumCC1 && a.NumBend == b.NumBend && a.NumNote == b.NumNote &&
           a.SommaVelocity == b.SommaVelocity && a.SommaCC11 == b.SommaCC11 &&
           a.EscursioneCC11 == b.EscursioneCC11 && a.SommaDurate == b.SommaDurate;
}

void ContaTraccia(const TArrayEventi& traccia, TStatisticheCanali& s) {
    std::array<int32_t, 16> ultimoCC11;
    ultimoCC11.fill(-1);
    std::array<std::array<int64_t, 128>, 16> inizio;
    for (auto& c : inizio) c.fill(-1);
    for (const TEventoMidi& e : traccia) {
        if (!e.EMessaggioCanale()) continue;
        // The channel is used as an index without a mask, so it must be 0 to 15.
        TStatisticheCanale& sc = s[e.Canale];
        // Taken for every channel message, though only the note branches use it; the mask keeps
        // the index in range for any first data byte.
        int64_t& avvio = inizio[e.Canale][e.Dato1 & 0x7F];
        if (e.ENotaOn()) {
            ++sc.NumNote;
            sc.SommaVelocity += e.Dato2;
            // A second strike of a sounding note replaces its start: struck at 0 and 100 and
            // released at 240, it adds 140 ticks.
            avvio = e.Tick;
        } else if (e.ENota()) {
            // A release without an open start adds nothing, and a note never released counts as a
            // note without a duration.
            if (avvio >= 0) sc.SommaDurate += e.Tick - avvio;
            avvio = -1;
        } else if (e.EControllo(11)) {
            ++sc.NumCC11;
            sc.SommaCC11 += e.Dato2;
            int32_t& ultimo = ultimoCC11[e.Canale];
            // Sums the size of each step, up or down: values 100, 80, 110 give 20 + 30 = 50. The
            // first value of a track has nothing to be compared with.
            if (ultimo >= 0) sc.EscursioneCC11 += std::abs(e.Dato2 - ultimo);
            ultimo = e.Dato2;
        } else if (e.EControllo(1)) {
            ++sc.NumCC1;
        } else if (e.Tipo == 0xE0) {
            ++sc.NumBend;
        }
    }
}

// A count of 0 is divided as 1, so a channel without such events shows 0. The fraction is cut off:
// 250 over 3 gives 83.
int64_t Media(int64_t somma, int32_t quanti) { return somma / std::max<int32_t>(1, quanti); }

std::string RigaCanale(int canale, int32_t programma, const TStatisticheCanale& a, const TStatisticheCanale& b) {
    char riga[512];
    // Bounded by the buffer size, so an overlong line would be cut, not overrun. The 64-bit values
    // are cast to match %lld on every platform.
    std::snprintf(riga, sizeof riga,
                  "\n  correzioni MIDI ch%d (GM%d): CC11 %d->%d, bend %d->%d, CC1 %d->%d, note %d->%d, "
                  "velocity media %lld->%lld, valore CC11 medio %lld->%lld, escursione CC11 totale %lld->%lld, "
                  "durata nota media %lld->%lld tick",
                  canale + 1, programma, a.NumCC11, b.NumCC11, a.NumBend, b.NumBend, a.NumCC1, b.NumCC1, a.NumNote,
                  b.NumNote, static_cast<long long>(Media(a.SommaVelocity, a.NumNote)),
                  static_cast<long long>(Media(b.SommaVelocity, b.NumNote)),
                  static_cast<long long>(Media(a.SommaCC11, a.NumCC11)),
                  static_cast<long long>(Media(b.SommaCC11, b.NumCC11)), static_cast<long long>(a.EscursioneCC11),
                  static_cast<long long>(b.EscursioneCC11), static_cast<long long>(Media(a.SommaDurate, a.NumNote)),
                  static_cast<long long>(Media(b.SommaDurate, b.NumNote)));
    return riga;
}

}  // namespace

void StatisticheEspressione(const std::vector<TArrayEventi>& tracce, TStatisticheCanali& statistiche) {
    // Cleared first, so nothing from an earlier count is carried over.
    statistiche = TStatisticheCanali{};
    for (const TArrayEventi& traccia : tracce) ContaTraccia(traccia, statistiche);
}

std::string RigheRapportoCorrezioni(const TCorsaCorrettore& corsa, const TStatisticheCanali& prima,
                                    const TStatisticheCanali& dopo, const TCanaliPasso& wheel) {
    std::string testo;
    for (int c = 0; c < 16; ++c) {
        if (c == kCanaleBatteria || UgualiStatistiche(prima[c], dopo[c])) continue;
        testo += RigaCanale(c, corsa.PrimoProgramma[c], prima[c], dopo[c]);
    }
    // Written even when no channel changed, so the returned text is never empty.
    testo += "\n  wheel chitarra stato: gruppi=" + corsa.Gruppi + " wheelSfz=" + (corsa.WheelSfz ? "1" : "0");
    for (int c = 0; c < 16; ++c) {
        char voce[64];
        // Lists all 16 channels, drums included: bend tells whether the profile is a guitar's, tgt
        // is 0 only for the drum channel, and rad shows whether the wheel passes select the
        // channel.
        std::snprintf(voce, sizeof voce, " ch%d:prog%d/bend%d/tgt%d/rad%d", c + 1, corsa.PrimoProgramma[c],
                      corsa.Profili[c].Chitarra ? 1 : 0, c != kCanaleBatteria ? 1 : 0, wheel[c] ? 1 : 0);
        testo += voce;
    }
    return testo;
}
