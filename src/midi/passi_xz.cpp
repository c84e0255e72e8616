// The optional passes of letters X and Z: a shallow CC11 tremolo flattened to its top, and
// a gentle CC11 swell on the long notes of guitars and harps whose expression never moves.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "midi/correttore_tipi.h"
#include "midi/tempo_bend.h"
#include "midi/traccia_midi.h"
#include "platform/arrotonda.h"
#include "platform/unita.h"

namespace {

bool EEspressione(const TEventoMidi& e, int canale) {
    return e.Canale == canale && e.EControllo(11);
}

// Changes of direction along the values (equal neighbours are skipped).
int Inversioni(const TArrayEventi& traccia, const std::vector<size_t>& cc, size_t da, size_t a) {
    // ultimo stays 0 until the first real change, so the opening move is no reversal. A plateau
    // keeps the last direction: 80, 90, 90, 80 counts one.
    int inversioni = 0, ultimo = 0;
    for (size_t k = da + 1; k <= a; ++k) {
        const int differenza = traccia[cc[k]].Dato2 - traccia[cc[k - 1]].Dato2;
        if (differenza == 0) continue;
        const int segno = differenza > 0 ? 1 : -1;
        if (ultimo != 0 && segno != ultimo) ++inversioni;
        ultimo = segno;
    }
    return inversioni;
}

// Splits the channel's CC11 events into runs and judges each run as a whole. Values are
// overwritten in place and no event is added or moved, so the track keeps its order without a
// sort.
void AppiattisciCanale(TArrayEventi& traccia, int canale, const TMappaTempo& mappa, int32_t divisione) {
    std::vector<size_t> cc;
    for (size_t i = 0; i < traccia.size(); ++i)
        if (EEspressione(traccia[i], canale)) cc.push_back(i);
    for (size_t s = 0; s < cc.size();) {
        size_t e = s;
        // The gap is measured between neighbours, not from the start of the run, so a run may last
        // any length of time.
        while (e + 1 < cc.size() && MsTraTick(mappa, divisione, traccia[cc[e]].Tick, traccia[cc[e + 1]].Tick) <= 250)
            ++e;
        if (e - s + 1 >= 6) {
            uint8_t basso = 127, alto = 0;
            for (size_t k = s; k <= e; ++k) {
                basso = std::min(basso, traccia[cc[k]].Dato2);
                alto = std::max(alto, traccia[cc[k]].Dato2);
            }
            // A run must span 1 to 40 steps and turn back on at least half of its intervals. 80,
            // 90, 80, 90, 80, 90 has 5 intervals and 4 reversals; 5 <= 8, so all become 90. A
            // six-event ramp has no reversals, 5 <= 0 fails, and it stays.
            if (basso < alto && alto - basso <= 40 && e - s <= 2 * static_cast<size_t>(Inversioni(traccia, cc, s, e)))
                for (size_t k = s; k <= e; ++k) traccia[cc[k]].Dato2 = alto;
        }
        s = e + 1;
    }
}

// The one CC11 value of the channel in the track, 127 without any; -1 when it moves.
int BaseEspressione(const TArrayEventi& traccia, int canale) {
    int base = -1;
    for (const TEventoMidi& e : traccia) {
        if (!EEspressione(e, canale)) continue;
        // Repeats of the same value still count as an expression that doesn't move.
        if (base >= 0 && e.Dato2 != base) return -1;
        base = e.Dato2;
    }
    return base < 0 ? 127 : base;
}

struct TNotaLunga {
    int64_t Inizio;
    int64_t Fine;
};

// Pairs note-ons with note-offs by pitch, relying on events in tick order. A second note-on of a
// sounding pitch keeps the earlier start, and a note never released is left out.
std::vector<TNotaLunga> NoteDelCanale(const TArrayEventi& traccia, int canale) {
    std::vector<TNotaLunga> note;
    std::vector<int64_t> aperta(128, -1);
    for (const TEventoMidi& e : traccia) {
        if (e.Canale != canale || !e.ENota()) continue;
        int64_t& inizio = aperta[e.Dato1 & 0x7F];
        if (e.ENotaOn()) {
            if (inizio < 0) inizio = e.Tick;
        } else if (inizio >= 0) {
            note.push_back({inizio, e.Tick});
            inizio = -1;
        }
    }
    // Notes were collected in order of release, while the grouping in CrescendoCanale needs them
    // by start.
    std::stable_sort(note.begin(), note.end(),
                     [](const TNotaLunga& a, const TNotaLunga& b) { return a.Inizio < b.Inizio; });
    return note;
}

TEventoMidi Espressione(int64_t tick, int canale, int64_t valore) {
    return EventoControllo(tick, static_cast<uint8_t>(canale), 11,
                           static_cast<uint8_t>(std::clamp<int64_t>(valore, 1, 127)));
}

// A rise of at most 6 dB (1.7 dB a second, never above 127) in steps of 250 ms, back to the
// base just before the group ends.
void Crescendo(TArrayEventi& aggiunti, int canale, int base, int64_t t0, int64_t fineT, double durata,
               const TMappaTempo& mappa, int32_t divisione) {
    // No headroom is left at 127. This also covers a channel without any CC11, for which
    // BaseEspressione gives 127.
    if (base >= 127) return;
    // The shortest group let in, 1500 ms, gives 2.55 dB, and the 6 dB cap is reached after about
    // 3.5 s. The last term is the headroom up to 127, so the 1 dB test below only stops a base too
    // close to the top.
    const double profondita = std::min({durata * 1.7 / 1000.0, 6.0, platform::DbDaRapportoMidi(127.0 / base)});
    if (profondita < 1.0) return;
    const float tempo = static_cast<float>(TempoAlTick(mappa, t0));
    for (int64_t j = 1;; ++j) {
        // Ticks from t0 at the tempo found there: with 480 ticks a beat and 500000 microseconds a
        // beat, each step is 240 ticks. Working from j each time keeps rounding errors from adding
        // up.
        const float passo = static_cast<float>(divisione) * static_cast<float>(j * 250 * 1000) / tempo;
        const int64_t t = t0 + platform::Arrotonda(passo);
        // Steps stay before fineT - 3, the tick kept for the return to the base.
        if (t >= fineT - 3) break;
        const double guadagno =
            platform::RapportoMidiDaDb(profondita * static_cast<double>(t - t0) / static_cast<double>(fineT - t0));
        aggiunti.push_back(Espressione(t, canale, platform::Arrotonda(guadagno * base)));
    }
    if (t0 < fineT - 3) aggiunti.push_back(Espressione(fineT - 3, canale, base));
}

void CrescendoCanale(TArrayEventi& aggiunti, const TArrayEventi& traccia, int canale, const TMappaTempo& mappa,
                     int32_t divisione) {
    const int base = BaseEspressione(traccia, canale);
    // Also turns away the -1 of a moving expression, and keeps the division by base in Crescendo
    // away from zero.
    if (base < 20) return;
    const std::vector<TNotaLunga> note = NoteDelCanale(traccia, canale);
    for (size_t p = 0; p < note.size();) {
        const int64_t t0 = note[p].Inizio;
        int64_t fine = note[p].Fine;
        size_t q = p + 1;
        // Measured from the first note of the group, so a strum can't chain on: starts at 0, 40
        // and 80 ms make a group of two and a new one at 80.
        for (; q < note.size() && MsTraTick(mappa, divisione, t0, note[q].Inizio) <= 60; ++q)
            fine = std::max(fine, note[q].Fine);
        const int64_t prossimo = q < note.size() ? note[q].Inizio : fine;
        // The swell ends at the next group's start even if this group still rings, so swells of
        // one channel never overlap.
        const int64_t fineT = std::min(prossimo, fine);
        const double durata = MsTraTick(mappa, divisione, t0, fineT);
        if (durata >= 1500 && t0 >= 2) Crescendo(aggiunti, canale, base, t0, fineT, durata, mappa, divisione);
        p = q;
    }
}

bool ChitarraOArpa(int32_t programma) {
    return (programma >= 24 && programma <= 31) || programma == 45 || programma == 46;
}

}  // namespace

void AppiattisciTremoloCC11(TArrayEventi& traccia, const TCanaliPasso& canali, const TMappaTempo& mappa,
                            int32_t divisione) {
    for (int c = 0; c < 16; ++c)
        if (canali[c] && c != kCanaleBatteria) AppiattisciCanale(traccia, c, mappa, divisione);
}

void AggiungiCrescendoNoteLunghe(TArrayEventi& traccia, const TCanaliPasso& canali,
                                 const TValoriCanale& primoProgramma, const TMappaTempo& mappa,
                                 int32_t divisione) {
    // Collected apart so that the track stays unchanged while the channels are scanned; the events
    // are then appended out of order, which is why the sort follows.
    TArrayEventi aggiunti;
    for (int c = 0; c < 16; ++c)
        if (canali[c] && c != kCanaleBatteria && ChitarraOArpa(primoProgramma[c]))
            CrescendoCanale(aggiunti, traccia, c, mappa, divisione);
    if (aggiunti.empty()) return;
    traccia.insert(traccia.end(), aggiunti.begin(), aggiunti.end());
    OrdinaEventi(traccia);
}
