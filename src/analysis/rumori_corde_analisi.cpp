/*
 * Finds the notes before which a guitarist's hand would squeak. The events are walked once, with
 * one TCanaleCorde per channel holding controllers, held notes, recent pitches and the previous
 * chord. For each note-on, Tipo judges the note against the state left by the earlier ones,
 * Candidato turns a hit into timing and loudness, and DopoNota then records the note. That order
 * matters: recorded first, a note would be compared with itself.
 */
#include "analysis/rumori_corde_analisi.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "midi/evento_midi.h"
#include "platform/arrotonda.h"
#include "platform/cede_ui.h"

namespace {

constexpr size_t kAnello = 32;
constexpr size_t kNoteAccordo = 8;

// Only the first Dimensione entries count, in ascending order.
struct TAccordo {
    size_t Dimensione = 0;
    std::array<int32_t, kNoteAccordo> Altezze{};
};

struct TCanaleCorde {
    int32_t Programma = 0;
    int32_t ProgrammaPrecedente = -1;  // at the previous note-on
    int32_t Cc7 = 100, Cc11 = 127, Cc10 = 64;
    bool Portamento = false;
    int32_t Cc5 = 0, Cc37 = 0;
    // Pitch named by the last controller 84, or -1. DopoNota clears it, so it serves one note
    // only.
    int32_t NotaControllo = -1;
    int64_t TickControllo = 0;
    // Strikes still held for each pitch; Totale is their sum.
    std::array<int32_t, 128> Tenute{};
    int32_t Totale = 0;
    // Highest Totale since the channel was last empty; 1 means a purely single-note line.
    int32_t MassimoGruppo = 0;
    int64_t Rilascio = -1;
    int32_t MassimoRilasciato = 0;  // largest count of the group that ended at Rilascio
    int32_t UltimaAltezza = -1;
    int64_t UltimoTick = 0;
    std::deque<std::pair<int64_t, int32_t>> Anello;
    TAccordo Precedente;
};

struct TNotaCorde {
    int64_t T = 0;
    int32_t P = 0, V = 0;
    TAccordo Accordo;
};


// Forgets the last pitch and its release as well as the held notes, so the next note cannot count
// as joined to what came before.
void Silenzia(TCanaleCorde& c) {
    c.Tenute.fill(0);
    c.Totale = 0;
    c.UltimaAltezza = -1;
    c.Rilascio = -1;
    c.MassimoRilasciato = 0;
    c.Anello.clear();
}

void Controllo(TCanaleCorde& c, const TEventoMidi& e) {
    switch (e.Dato1) {
        case 7: c.Cc7 = e.Dato2; break;
        case 11: c.Cc11 = e.Dato2; break;
        case 10: c.Cc10 = e.Dato2; break;
        case 5: c.Cc5 = e.Dato2; break;
        case 37: c.Cc37 = e.Dato2; break;
        case 65: c.Portamento = e.Dato2 >= 64; break;
        case 84:
            c.NotaControllo = e.Dato2;
            c.TickControllo = e.Tick;
            break;
        case 120:
        case 123: Silenzia(c); break;
        case 121:
            c.Portamento = false;
            c.Cc5 = c.Cc37 = 0;
            c.NotaControllo = -1;
            break;
        default: break;
    }
}

// The note and the other note-ons of its channel that follow it in the list within a 64th
// note, up to 8 pitches, ascending.
TAccordo Accordo(const TArrayEventi& eventi, size_t i, int64_t limite) {
    TAccordo a;
    a.Altezze[a.Dimensione++] = eventi[i].Dato1 & 0x7F;
    for (size_t j = i + 1; j < eventi.size() && eventi[j].Tick <= limite; ++j) {
        const TEventoMidi& f = eventi[j];
        if (f.ENotaOn() && f.Canale == eventi[i].Canale && a.Dimensione < kNoteAccordo)
            a.Altezze[a.Dimensione++] = f.Dato1 & 0x7F;
    }
    // Sorting lets SpostamentoAccordo compare voice by voice, lowest with lowest, whatever the
    // order of the strum.
    std::sort(a.Altezze.begin(), a.Altezze.begin() + static_cast<std::ptrdiff_t>(a.Dimensione));
    return a;
}

// The parallel move of a chord: every voice by the same interval (one semitone of spread), 3
// to 14 semitones; 0 otherwise.
int32_t SpostamentoAccordo(const TAccordo& a, const TAccordo& prima) {
    if (a.Dimensione < 2 || a.Dimensione != prima.Dimensione) return 0;
    int32_t minimo = 1000, massimo = -1000;
    for (size_t k = 0; k < a.Dimensione; ++k) {
        const int32_t d = a.Altezze[k] - prima.Altezze[k];
        minimo = std::min(minimo, d);
        massimo = std::max(massimo, d);
    }
    // Half the sum of the extremes, truncated toward zero: moves of 5 and 6 give 5, while -3 and
    // -2 give 2 and are refused.
    const int32_t medio = std::abs((massimo + minimo) / 2);
    return massimo - minimo <= 1 && medio >= 3 && medio <= 14 ? medio : 0;
}

// The kind of noise the note asks for, -1 none; I is the interval that sets its level.
int32_t Tipo(const TCanaleCorde& c, const TNotaCorde& n, int32_t D, int32_t& I) {
    I = std::abs(n.P - c.UltimaAltezza);
    // Either portamento is on with a nonzero time, or controller 84 named the last pitch at most
    // half a beat ago. Before any note both pitches are -1 and match, but legata is false then.
    const bool esplicita = (c.Portamento && (c.Cc5 > 0 || c.Cc37 > 0)) ||
                           (c.NotaControllo == c.UltimaAltezza && n.T - c.TickControllo <= D / 2);
    const bool tenutaUltima = c.Totale == 1 && c.UltimaAltezza >= 0 && c.Tenute[static_cast<size_t>(c.UltimaAltezza)] == 1;
    // Joined means that the last pitch is the only one held, or that a group which never exceeded
    // one note ended at most a quarter beat ago.
    const bool legata = tenutaUltima || (c.Totale == 0 && c.MassimoRilasciato == 1 && c.Rilascio >= 0 &&
                                         n.T - c.Rilascio >= 0 && n.T - c.Rilascio <= D / 4);
    const bool contestoAccordo = c.Totale > 0 || (c.Rilascio >= 0 && n.T - c.Rilascio <= D / 4);
    if (n.Accordo.Dimensione >= 2) {
        const int32_t spostamento = contestoAccordo ? SpostamentoAccordo(n.Accordo, c.Precedente) : 0;
        // A chord that did not move in parallel ends here and is not tried as a melodic slide or
        // shift.
        if (spostamento == 0) return -1;
        I = spostamento;
        return trAccordo;
    }
    if (esplicita && legata && I >= 2 && I <= 12) return trScivolata;
    int32_t recenti = 0, basso = 128, alto = -1;
    for (const auto& [tick, altezza] : c.Anello) {
        // Looks back two beats. Later ticks can occur because the list runs track after track and
        // a channel may span several tracks.
        if (tick < n.T - 2 * static_cast<int64_t>(D) || tick > n.T) continue;
        ++recenti;
        basso = std::min(basso, altezza);
        alto = std::max(alto, altezza);
    }
    // The note must also leave the recent range by 5 semitones. After 60, 62, 64 a 69 qualifies (I
    // = 5, 69 >= 64 + 5), a 68 does not.
    if (legata && I >= 5 && I <= 14 && recenti >= 3 && (n.P >= alto + 5 || n.P <= basso - 5)) return trSpostamento;
    return -1;
}

TCandidatoRumore Candidato(const TCanaleCorde& c, const TNotaCorde& n, int32_t canale, int32_t tipo, int32_t I,
                           int32_t D) {
    // Slides get full level; other kinds grow with the interval, from 0.5 at 3 semitones to 1.0 at
    // 12 and above.
    double fattore = tipo == trScivolata ? 1.0 : std::min((I - 3) * 0.5 / 9.0 + 0.5, 1.0);
    if (c.Programma == 24) fattore *= 0.7;  // nylon
    if (c.Programma == 28) fattore *= 0.5;  // muted
    // Follows the channel's volume and expression: velocity 100 with Cc7 100, Cc11 127 and factor
    // 1 gives 55. The later clamp caps the result at 56.
    const int64_t velocita = platform::Arrotonda(n.V * 0.55 * c.Cc7 / 100.0 * c.Cc11 / 127.0 * fattore);
    TCandidatoRumore r;
    r.Tick = n.T;
    r.Canale = canale;
    r.Tipo = tipo;
    // A tenth of a beat, but at most half the gap to the previous note and at least one tick: with
    // D = 480 it is 48, or 30 after a gap of 60.
    r.Anticipo = std::max<int64_t>(std::min<int64_t>(D / 10, (n.T - c.UltimoTick) / 2), 1);
    r.Pan = c.Cc10;
    r.Velocita = static_cast<int32_t>(std::clamp<int64_t>(velocita, 1, 56));
    return r;
}

void DopoNota(TCanaleCorde& c, const TNotaCorde& n, int32_t D) {
    // Only a note that opens a new chord replaces the stored one. Later notes of a strum see just
    // the pitches after them and would overwrite the full chord with a fragment.
    if (n.T - c.UltimoTick > D / 16) c.Precedente = n.Accordo;
    c.Anello.emplace_back(n.T, n.P);
    if (c.Anello.size() > kAnello) c.Anello.pop_front();
    if (c.Totale == 0) c.MassimoGruppo = 0;
    ++c.Tenute[static_cast<size_t>(n.P)];
    ++c.Totale;
    c.MassimoGruppo = std::max(c.MassimoGruppo, c.Totale);
    c.UltimaAltezza = n.P;
    c.UltimoTick = n.T;
    c.ProgrammaPrecedente = c.Programma;
    c.NotaControllo = -1;
}

}  // namespace

TAnalisiRumori AnalizzaRumoriCorde(const TArrayEventi& eventi, int32_t D, uint16_t canaliEsclusi) {
    TAnalisiRumori r;
    std::array<TCanaleCorde, 16> canali{};
    for (size_t i = 0; i < eventi.size(); ++i) {
        CedeUI();
        const TEventoMidi& e = eventi[i];
        r.UltimoTick = std::max(r.UltimoTick, e.Tick);
        if (!e.EMessaggioCanale()) continue;
        TCanaleCorde& c = canali[e.Canale];
        const uint8_t altezza = e.Dato1 & 0x7F;
        if (e.Tipo == 0xC0) {
            // Pitches played with another program must not shape the range that Tipo tests.
            if (e.Dato1 != c.Programma) c.Anello.clear();
            c.Programma = e.Dato1;
        } else if (e.Tipo == 0xB0) {
            Controllo(c, e);
        } else if (e.ENotaOn()) {
            const TNotaCorde n{e.Tick, altezza, e.Dato2, Accordo(eventi, i, e.Tick + D / 16)};
            // Only guitar programs 24 to 28 are judged, and not on the first note after a program
            // change. The gap of an eighth beat also lets only the first note of a strum through,
            // the one whose Accordo holds the whole chord.
            const bool considerata = e.Canale != kCanaleBatteria && (canaliEsclusi & (1u << e.Canale)) == 0 &&
                                     c.Programma >= 24 && c.Programma <= 28 && c.Programma == c.ProgrammaPrecedente &&
                                     c.Cc7 > 0 && c.Cc11 > 0 && n.V > 10 && n.T - c.UltimoTick >= D / 8;
            int32_t I = 0;
            const int32_t tipo = considerata ? Tipo(c, n, D, I) : -1;
            if (tipo >= 0) r.Candidati.push_back(Candidato(c, n, e.Canale, tipo, I, D));
            // Runs for rejected notes too, since the held counts and the last pitch must stay
            // right for the next one.
            DopoNota(c, n, D);
        } else if (e.ENota() && c.Tenute[altezza] > 0) {
            --c.Tenute[altezza];
            if (--c.Totale == 0) {
                // The group has ended: its size is saved here because DopoNota resets
                // MassimoGruppo at the next note.
                c.Rilascio = e.Tick;
                c.MassimoRilasciato = c.MassimoGruppo;
            }
        }
    }
    for (int32_t c = 0; c < 16; ++c) r.ProgrammaUltimaNota[c] = canali[c].ProgrammaPrecedente;
    return r;
}
