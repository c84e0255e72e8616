#pragma once
#include <cstdint>

#include "midi/evento_midi.h"

// A channel message (tipo without its channel) with its two data bytes; Ordine 0.
inline TEventoMidi EventoCanale(int64_t tick, uint8_t tipo, uint8_t canale, uint8_t dato1, uint8_t dato2) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = tipo;
    e.Canale = canale;
    e.Dato1 = dato1;
    e.Dato2 = dato2;
    return e;
}
