#pragma once
// Tracks built in memory for tests of the in-memory MIDI passes, and the notes and bends of a
// channel read back from a track in a form that compares and prints well.

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "midi/evento_midi.h"

namespace note_traccia {

// The events in tick order (equal ticks keep the order given), Ordine = index.
inline TArrayEventi Traccia(std::vector<TEventoMidi> eventi) {
    std::stable_sort(eventi.begin(), eventi.end(), [](const TEventoMidi& a, const TEventoMidi& b) { return a.Tick < b.Tick; });
    for (size_t i = 0; i < eventi.size(); ++i) eventi[i].Ordine = static_cast<int32_t>(i);
    return eventi;
}

inline TEventoMidi Evento(int64_t tick, uint8_t tipo, uint8_t canale, uint8_t d1, uint8_t d2) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = tipo;
    e.Canale = canale;
    e.Dato1 = d1;
    e.Dato2 = d2;
    return e;
}

// A pitch-bend event of the given offset from the centre (-8192..8191).
inline TEventoMidi BendDi(int64_t tick, uint8_t canale, int32_t valore) {
    const int32_t w = valore + 8192;
    return Evento(tick, 0xE0, canale, static_cast<uint8_t>(w & 127), static_cast<uint8_t>((w >> 7) & 127));
}

inline TEventoMidi Cc(int64_t tick, uint8_t canale, uint8_t numero, uint8_t valore) {
    return Evento(tick, 0xB0, canale, numero, valore);
}

// A note-on and its note-off appended to a list.
inline void Suona(std::vector<TEventoMidi>& eventi, int64_t inizio, int64_t fine, uint8_t canale, uint8_t nota,
                  uint8_t velocita = 100) {
    eventi.push_back(Evento(inizio, 0x90, canale, nota, velocita));
    eventi.push_back(Evento(fine, 0x80, canale, nota, 0));
}

struct TNotaSuonata {
    int64_t Inizio;
    int64_t Fine;  // -1 for a note without note-off
    int Numero;
    int Velocita;
    bool operator==(const TNotaSuonata&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TNotaSuonata& n) {
    return os << "{" << n.Inizio << ".." << n.Fine << " n" << n.Numero << " v" << n.Velocita << "}";
}

// The channel's notes in note-on order; a note-off ends the most recent open note of its
// number.
inline std::vector<TNotaSuonata> NoteSuonate(const TArrayEventi& traccia, uint8_t canale) {
    std::vector<TNotaSuonata> note;
    std::array<std::vector<size_t>, 128> aperte;
    for (const TEventoMidi& e : traccia) {
        if (!e.DelCanale(canale)) continue;
        const bool on = e.ENotaOn();
        const bool off = e.ENotaOff();
        if (on) {
            aperte[e.Dato1 & 127].push_back(note.size());
            note.push_back({e.Tick, -1, e.Dato1, e.Dato2});
        } else if (off && !aperte[e.Dato1 & 127].empty()) {
            note[aperte[e.Dato1 & 127].back()].Fine = e.Tick;
            aperte[e.Dato1 & 127].pop_back();
        }
    }
    return note;
}

struct TBendLetto {
    int64_t Tick;
    int32_t Valore;  // offset from the centre
    bool operator==(const TBendLetto&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TBendLetto& b) { return os << "{" << b.Tick << ": " << b.Valore << "}"; }

inline std::vector<TBendLetto> BendCanale(const TArrayEventi& traccia, uint8_t canale) {
    std::vector<TBendLetto> bend;
    for (const TEventoMidi& e : traccia)
        if (e.Tipo == 0xE0 && e.Canale == canale) bend.push_back({e.Tick, e.Dato2 * 128 + e.Dato1 - 8192});
    return bend;
}

}  // namespace note_traccia
