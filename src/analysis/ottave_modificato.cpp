/*
 * Decides per note-on how many extra semitones it gets after a downward transposition. NoteTraccia
 * lists the notes with the floor of their instrument, OttaveBassi then fixes an octave per
 * channel, and AlzaGruppo raises each chord on top of that octave, so this order matters. Extra
 * runs parallel to the note list, one entry per listed note.
 */
#include "analysis/ottave_modificato.h"

#include <algorithm>
#include <limits>

#include "analysis/flusso_midi.h"
#include "midi/evento_midi.h"

namespace {

constexpr int32_t kPavimentoChitarra = 40;
constexpr int32_t kPavimentoBasso = 28;
constexpr int32_t kDoBasso = 36;

struct TNotaOttava {
    int64_t Tick = 0;
    int32_t Canale = 0;
    int32_t Nota = 0;
    int32_t Pavimento = -1;  // lowest string of the channel's instrument, -1 for others
};

int32_t Pavimento(int32_t programma) {
    if (programma >= 24 && programma <= 31) return kPavimentoChitarra;
    if (programma >= 32 && programma <= 39) return kPavimentoBasso;
    return -1;
}

// The floor is taken from the program in force at each note-on, so a program change in mid-track
// affects only later notes. programmi is updated in place for the next track.
std::vector<TNotaOttava> NoteTraccia(std::span<const uint8_t> corpo, std::array<int32_t, 16>& programmi) {
    std::vector<TNotaOttava> note;
    TLettoreFlusso lettore{corpo};
    TEventoFlusso e;
    while (lettore.Leggi(e) && !e.EFineTraccia()) {
        if (e.ESistema()) continue;
        if (e.Tipo() == 0xC0) programmi[e.Canale()] = e.Dato1;
        if (e.ENotaOn() && e.Canale() != kCanaleBatteria)
            note.push_back({lettore.Tick(), e.Canale(), e.Dato1, Pavimento(programmi[e.Canale()])});
    }
    return note;
}

// A bass line mostly below C2 after the transposition stays an octave up.
void OttaveBassi(const std::vector<TNotaOttava>& note, int32_t trasposizione, TOttaveTraccia& esito) {
    std::array<int32_t, 16> tutte{}, basse{};
    for (const TNotaOttava& n : note) {
        if (n.Pavimento != kPavimentoBasso) continue;
        ++tutte[static_cast<size_t>(n.Canale)];
        if (n.Nota + trasposizione < kDoBasso) ++basse[static_cast<size_t>(n.Canale)];
    }
    // A strict majority is needed: 3 low notes of 5 raise the channel, 2 of 4 do not.
    for (size_t c = 0; c < 16; ++c)
        if (tutte[c] > 0 && 2 * basse[c] > tutte[c]) esito.Ottava[c] = 12;
}

// The chord opened by note i: the notes that follow within a sixty-fourth of the channel's
// previous note, of any channel.
size_t FineGruppo(const std::vector<TNotaOttava>& note, size_t i, int64_t scarto) {
    // The window moves on with each note of the same channel. With division 480 scarto is 30, so
    // notes at ticks 0, 25 and 50 form one group although 50 is beyond 30.
    int64_t ultimo = note[i].Tick;
    size_t j = i + 1;
    for (; j < note.size() && note[j].Tick - ultimo <= scarto; ++j)
        if (note[j].Canale == note[i].Canale) ultimo = note[j].Tick;
    return j;
}

void AlzaGruppo(const std::vector<TNotaOttava>& note, size_t i, size_t fine, int32_t trasposizione,
                TOttaveTraccia& esito, std::vector<bool>& fatto) {
    const int32_t canale = note[i].Canale, pavimento = note[i].Pavimento;
    const int32_t ottava = esito.Ottava[static_cast<size_t>(canale)];
    int32_t minima = std::numeric_limits<int32_t>::max();
    // Notes written below the floor are left out; they would otherwise push the whole chord up.
    for (size_t j = i; j < fine; ++j)
        if (note[j].Canale == canale && note[j].Nota >= pavimento) minima = std::min(minima, note[j].Nota + trasposizione + ottava);
    int32_t alzata = 0;
    // A guitar chord whose lowest note is 43, transposed by -5, lands on 38; one octave brings it
    // to 50, above the floor of 40. With no note counted, alzata stays 0.
    if (minima != std::numeric_limits<int32_t>::max())
        while (minima + alzata < pavimento) alzata += 12;
    for (size_t j = i; j < fine; ++j) {
        // The range may hold notes of other channels; they stay unmarked and open groups of their
        // own later.
        if (note[j].Canale != canale) continue;
        fatto[j] = true;
        esito.Extra[j] = note[j].Nota < pavimento ? ottava : ottava + alzata;
    }
}

}  // namespace

TOttaveTraccia PrescansioneOttave(std::span<const uint8_t> corpo, int32_t trasposizione, uint16_t divisione,
                                  std::array<int32_t, 16>& programmi) {
    const std::vector<TNotaOttava> note = NoteTraccia(corpo, programmi);
    TOttaveTraccia esito;
    esito.Extra.assign(note.size(), 0);
    // Extra already has its full length here, so a caller can index it even when nothing moves.
    if (trasposizione >= 0) return esito;
    OttaveBassi(note, trasposizione, esito);
    std::vector<bool> fatto(note.size(), false);
    for (size_t i = 0; i < note.size(); ++i) {
        if (note[i].Pavimento < 0 || fatto[i]) continue;
        AlzaGruppo(note, i, FineGruppo(note, i, divisione / 16), trasposizione, esito, fatto);
    }
    return esito;
}
