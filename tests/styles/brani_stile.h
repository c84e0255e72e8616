#pragma once
// Small songs for the style engine's tests, built with the shared writer, and a look at the
// note-ons of a written file through the style reader.

#include <string>
#include <vector>

#include "styles/midi_stile.h"
#include "support/canzone_prova.h"

namespace brani_stile {

using namespace canzone_prova;

constexpr int64_t kBattuta = 1920;  // 4/4 at 480 ticks a quarter

struct TNotaLetta {
    int64_t Tick;
    int32_t Canale;
    int32_t Altezza;
    int32_t Velocita;
};

inline std::vector<TNotaLetta> NoteOn(const std::string& percorso, int32_t canale = -1) {
    TMidiStile m;
    std::string msg;
    std::vector<TNotaLetta> note;
    if (!LeggiMidiStile(percorso, false, m, msg)) return note;
    for (const TTracciaStile& t : m.Tracce)
        for (const TEvStile& e : t)
            if (e.ENotaOn() && (canale < 0 || e.Canale() == canale))
                note.push_back({e.Tick, e.Canale(), e.Dato1, e.Dato2});
    return note;
}

// A chord of the given pitches at a tick.
inline void Accordo(TArrayEventi& t, int64_t tick, int64_t durata, uint8_t canale, std::vector<uint8_t> altezze,
                    uint8_t velocita) {
    for (uint8_t a : altezze) AggiungiNota(t, tick, durata, canale, a, velocita);
}

// A four-bar phrase: sparse (one chord a bar) or dense (one chord a beat).
inline void Frase(TArrayEventi& t, int64_t frase, bool densa, uint8_t canale, std::vector<uint8_t> altezze,
                  uint8_t velocita) {
    const int64_t passo = densa ? kBattuta / 4 : kBattuta;
    for (int64_t tick = frase * 4 * kBattuta; tick < (frase + 1) * 4 * kBattuta; tick += passo)
        Accordo(t, tick, passo / 2, canale, altezze, velocita);
}

inline double F(int32_t intensita) {
    return static_cast<double>(static_cast<float>(intensita) / 100.0f) / 0.7;
}

}  // namespace brani_stile
