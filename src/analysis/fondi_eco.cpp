/*
 * Reworks one channel of a song in which a channel echoes another, so that the two blend. The echo
 * map decides the mode: a copy channel has its echoing notes set just below the levelled velocity
 * of the notes they repeat, or removed where they clash, while a main channel is levelled and its
 * notes lengthened. Both modes work on a TFusione, which holds the events, the partner channel's
 * notes and the removal marks. The result is written only if something changed.
 */
#include <algorithm>
#include <vector>

#include "analysis/brano_fraseggio.h"
#include "analysis/mappa_eco.h"
#include "analysis/passi_eco.h"
#include "midi/evento_midi.h"
#include "platform/arrotonda.h"

namespace {


struct TNotaPartner {
    int64_t Tick = 0;
    uint8_t Nota = 0;
    uint8_t Velocita = 0;
};

// The notes keep the order of the event list, so they ascend in tick only if the list does, which
// PrimaDopo's binary search needs.
std::vector<TNotaPartner> NotePartner(const TArrayEventi& eventi, int32_t partner) {
    std::vector<TNotaPartner> note;
    for (const TEventoMidi& e : eventi)
        if (e.Canale == partner && e.ENotaOn()) note.push_back({e.Tick, e.Dato1, e.Dato2});
    return note;
}

// The velocity of each partner note pulled towards its neighbours' median and into 85..127.
std::vector<int32_t> VelocitaLivellate(const std::vector<TNotaPartner>& note) {
    std::vector<int32_t> livellate(note.size());
    const auto n = static_cast<int64_t>(note.size());
    for (int64_t i = 0; i < n; ++i) {
        std::vector<int32_t> vicine;
        for (int64_t j = std::max<int64_t>(0, i - 3); j <= std::min(n - 1, i + 3); ++j)
            vicine.push_back(note[static_cast<size_t>(j)].Velocita);
        std::sort(vicine.begin(), vicine.end());
        // Near the ends the window holds fewer than seven notes; with an even count this takes the
        // upper of the two middle values.
        const int32_t mediana = vicine[vicine.size() / 2];
        // The base is never below 100, and 35% of the note's own deviation is kept as accent. With
        // a median of 90, a note at 110 gives 100 + 7 = 107; one at 40 falls below 85 and is
        // raised to it.
        const int64_t v = std::max(mediana, 100) +
                          platform::Arrotonda(0.35 * (note[static_cast<size_t>(i)].Velocita - mediana));
        livellate[static_cast<size_t>(i)] = static_cast<int32_t>(std::clamp<int64_t>(v, 85, 127));
    }
    return livellate;
}

// Index of the first note later than tick, or the list's size when there is none.
size_t PrimaDopo(const std::vector<TNotaPartner>& note, int64_t tick) {
    return static_cast<size_t>(std::upper_bound(note.begin(), note.end(), tick,
                                                [](int64_t t, const TNotaPartner& p) { return t < p.Tick; }) -
                               note.begin());
}

// Notes are named by their index in Eventi, so nothing is erased while they are being worked on:
// Tolto marks what the final copy leaves out.
struct TFusione {
    const TBranoFraseggio& Brano;
    TArrayEventi Eventi;  // the song's list, changed in place
    std::vector<bool> Tolto;
    std::vector<TNotaPartner> Partner;
    std::vector<int32_t> Livellate;
    bool Cambiato = false;

    int64_t T(int64_t tick, double secondi) const { return SecondiInTick(Brano, tick, secondi); }

    void ImpostaVelocita(TEventoMidi& e, int64_t v) {
        // The lower bound of 1 matters: a note-on with velocity 0 counts as a note-off.
        const auto nuova = static_cast<uint8_t>(std::clamp<int64_t>(v, 1, 127));
        Cambiato |= nuova != e.Dato2;
        e.Dato2 = nuova;
    }

    // The partner note this note repeats: the latest one of its pitch 0.08-0.5 s before it.
    int64_t NotaEcheggiata(int64_t S, uint8_t nota) const {
        const int64_t minimo = T(S, 0.08), massimo = T(S, 0.5);
        // Searching from S - 1 leaves out partner notes that start together with this one. Going
        // backwards, distances only grow, so the first one past the maximum ends the search.
        for (size_t j = PrimaDopo(Partner, S - 1); j-- > 0;) {
            const int64_t distanza = S - Partner[j].Tick;
            if (distanza > massimo) break;
            if (Partner[j].Nota == nota && distanza >= minimo) return static_cast<int64_t>(j);
        }
        return -1;
    }

    // The main part moved to another pitch before the echo starts or while it sounds.
    bool Conflitto(size_t echeggiata, int64_t S, int64_t E, uint8_t nota) const {
        // The first later note of another pitch settles it, as the ones after it start no earlier.
        // For an echo from 240 to 480, such a note at 200 or 300 is a conflict, one at 480 is not.
        // Notes struck together with the echoed one are not looked at.
        for (size_t j = PrimaDopo(Partner, Partner[echeggiata].Tick); j < Partner.size(); ++j) {
            if (Partner[j].Nota == nota) continue;
            if (Partner[j].Tick <= S) return true;
            return Partner[j].Tick < E;
        }
        return false;
    }

    void Copia(size_t on, size_t off) {
        TEventoMidi& acceso = Eventi[on];
        const int64_t S = acceso.Tick, E = Eventi[off].Tick;
        const int64_t j = NotaEcheggiata(S, acceso.Dato1);
        // A note that repeats nothing is the channel's own material and stays untouched.
        if (j < 0) return;
        ImpostaVelocita(acceso, Livellate[static_cast<size_t>(j)] - 10);
        if (Conflitto(static_cast<size_t>(j), S, E, acceso.Dato1)) {
            Tolto[on] = Tolto[off] = true;
            Cambiato = true;
        }
    }

    // Lengthens a main note to cover the gap left by its echo. At 1000 ticks per second, with the
    // end at 1000 and a delay of 0.25 s, a next note at 2000 gives an end of 1250; a next note at
    // 1200 gives 1199 if it has the same pitch, otherwise 1230.
    void Principale(size_t on, size_t off, size_t indicePartner, double ritardo) {
        TEventoMidi& acceso = Eventi[on];
        const int64_t S = acceso.Tick, E = Eventi[off].Tick;
        ImpostaVelocita(acceso, Livellate[indicePartner]);
        const size_t prossima = PrimaDopo(Partner, S);
        const bool haProssima = prossima < Partner.size();
        const int64_t inizioProssima = haProssima ? Partner[prossima].Tick : 0;
        int64_t fine = E;
        if (!haProssima || inizioProssima - E > T(S, 0.35)) {
            fine = E + T(E, ritardo);
            // The held note stops 0.05 s short of the next one, however long the delay.
            if (haProssima) fine = std::min(fine, inizioProssima - T(S, 0.05));
        } else if (Partner[prossima].Nota == acceso.Dato1) {
            // Ending one tick earlier keeps this note-off from cutting the repeated pitch's new
            // note.
            fine = inizioProssima - 1;
        } else {
            fine = inizioProssima + T(inizioProssima, 0.03);
        }
        // Notes are only ever lengthened: one that already overlaps the next beyond the computed
        // end keeps its own.
        if (fine > E) {
            Eventi[off].Tick = fine;
            Cambiato = true;
        }
    }
};

}  // namespace

bool FondiEcoMidi(const std::string& origine, const std::string& destinazione, int32_t canale) {
    try {
        if (canale < 0 || canale > 15 || canale == kCanaleBatteria) return false;
        if (!PercorsiPassoUsabili(origine, destinazione)) return false;
        TBranoFraseggio brano;
        if (!LeggiBranoFraseggio(origine, brano)) return false;
        const TMappaEco mappa = RilevaMappaEco(brano.Eventi, brano.Divisione);
        const auto c = static_cast<size_t>(canale);
        // If the channel is both a copy and the main of others, copy mode wins.
        const bool copia = mappa.Principale[c] != canale;
        bool principale = false;
        double ritardo = 0.0;
        for (size_t k = 0; k < 16; ++k) {
            if (k == c || mappa.Principale[k] != canale) continue;
            principale = true;
            // With several copies, the longest delay is used, so the held notes reach the latest
            // echo.
            ritardo = std::max(ritardo, mappa.Ritardo[k]);
        }
        if (!copia && !principale) return false;
        OrdinaBranoFraseggio(brano);

        // The events are moved out of brano here; from now on they are read and changed through f
        // alone.
        TFusione f{brano, std::move(brano.Eventi), {}, {}, {}};
        f.Tolto.assign(f.Eventi.size(), false);
        f.Partner = NotePartner(f.Eventi, copia ? mappa.Principale[c] : canale);
        f.Livellate = VelocitaLivellate(f.Partner);
        const std::vector<int32_t> spenta = AccoppiaNote(f.Eventi, canale);
        size_t indicePartner = 0;  // in main mode the partner notes are the channel's own
        for (size_t i = 0; i < f.Eventi.size(); ++i) {
            const bool accesa = f.Eventi[i].Canale == canale && f.Eventi[i].ENotaOn();
            if (accesa && spenta[i] >= 0) {
                if (copia)
                    f.Copia(i, static_cast<size_t>(spenta[i]));
                else
                    f.Principale(i, static_cast<size_t>(spenta[i]), indicePartner, ritardo);
            }
            // Counts unpaired note-ons too, because NotePartner lists them as well; skipping them
            // would give later notes another note's velocity.
            indicePartner += accesa;
        }
        if (!f.Cambiato) return false;

        TArrayEventi tenuti;
        int64_t fine = brano.UltimoTick;
        for (size_t i = 0; i < f.Eventi.size(); ++i) {
            if (f.Tolto[i]) continue;
            // A lengthened note-off may lie past the song's old last tick, so the end moves with
            // it.
            fine = std::max(fine, f.Eventi[i].Tick);
            tenuti.push_back(std::move(f.Eventi[i]));
        }
        return ScriviBranoFraseggio(destinazione, brano, std::move(tenuti), fine);
    } catch (...) {
        return false;
    }
}
