#pragma once
// The notes of a pass's output, for the tests of the echo and phrasing passes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "midi/traccia_midi.h"

namespace note_uscita {

struct TNotaLetta {
    int64_t Inizio = 0;
    int64_t Fine = -1;
    int32_t Nota = 0;
    int32_t Velocita = 0;
    bool operator==(const TNotaLetta&) const = default;
};

// The channel's notes in time order, each closed by the next note-off of its pitch.
inline std::vector<TNotaLetta> NoteCanale(const std::string& nomeFile, int32_t canale) {
    uint16_t divisione = 0;
    TArrayEventi eventi;
    std::vector<TNotaLetta> note;
    if (!LeggiTutteTracceMidi(nomeFile, divisione, eventi)) return note;
    OrdinaEventi(eventi);
    std::array<int32_t, 128> aperta;
    aperta.fill(-1);
    for (const TEventoMidi& e : eventi) {
        if (e.Tipo >= 0xF0 || e.Canale != canale) continue;
        if (e.Tipo == 0x90 && e.Dato2 > 0) {
            aperta[e.Dato1] = static_cast<int32_t>(note.size());
            note.push_back({e.Tick, -1, e.Dato1, e.Dato2});
        } else if ((e.Tipo == 0x80 || e.Tipo == 0x90) && aperta[e.Dato1] >= 0) {
            note[static_cast<size_t>(aperta[e.Dato1])].Fine = e.Tick;
            aperta[e.Dato1] = -1;
        }
    }
    return note;
}

// The channel's controller events of one number, as (tick, value).
inline std::vector<std::array<int64_t, 2>> Controlli(const std::string& nomeFile, int32_t canale, uint8_t numero) {
    uint16_t divisione = 0;
    TArrayEventi eventi;
    std::vector<std::array<int64_t, 2>> valori;
    if (!LeggiTutteTracceMidi(nomeFile, divisione, eventi)) return valori;
    OrdinaEventi(eventi);
    for (const TEventoMidi& e : eventi)
        if (e.Tipo == 0xB0 && e.Canale == canale && e.Dato1 == numero) valori.push_back({e.Tick, e.Dato2});
    return valori;
}

}  // namespace note_uscita
