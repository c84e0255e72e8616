#pragma once
// A run of the expression corrector prepared in memory, as the driver prepares it after
// reading a file, for tests of the passes it calls.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "midi/correttore_fatti.h"
#include "midi/correttore_tipi.h"
#include "support/note_traccia.h"

namespace corsa_correttore {

// Each list becomes one track in tick order (Ordine = index); the song facts are taken with
// the given group letters.
inline TCorsaCorrettore Corsa(std::vector<std::vector<TEventoMidi>> tracce, std::string gruppi = "FAVMBCPRG",
                              int32_t divisione = 480) {
    TCorsaCorrettore corsa;
    for (auto& t : tracce) corsa.Tracce.push_back(note_traccia::Traccia(std::move(t)));
    corsa.Divisione = divisione;
    corsa.Gruppi = std::move(gruppi);
    RilevaFattiCanzone(corsa);
    return corsa;
}

inline TEventoMidi Programma(uint8_t canale, uint8_t programma) {
    return note_traccia::Evento(0, 0xC0, canale, programma, 0);
}

inline TEventoMidi Tempo(int64_t tick, uint32_t microsecondi) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = 0xFF;
    e.TipoMeta = 0x51;
    e.Dati = {static_cast<uint8_t>(microsecondi >> 16), static_cast<uint8_t>(microsecondi >> 8),
              static_cast<uint8_t>(microsecondi)};
    return e;
}

}  // namespace corsa_correttore
