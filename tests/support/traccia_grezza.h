#pragma once
#include <cstdint>
#include <vector>

#include "support/midi_builder.h"

// Track bodies written byte by byte, for readers that work on the raw bytes (running status,
// exact offsets).

struct TEventoGrezzo {
    int64_t Tick = 0;
    Bytes Byte;  // the whole event from its status byte on
};

TEventoGrezzo NotaOn(int64_t tick, uint8_t canale, uint8_t nota, uint8_t velocita);
TEventoGrezzo NotaOff(int64_t tick, uint8_t canale, uint8_t nota);
TEventoGrezzo Controllo(int64_t tick, uint8_t canale, uint8_t numero, uint8_t valore);
TEventoGrezzo Programma(int64_t tick, uint8_t canale, uint8_t programma);
TEventoGrezzo Bend(int64_t tick, uint8_t canale, int valore);  // -8192..8191
TEventoGrezzo Tempo(int64_t tick, uint32_t microsecondiQuarto);

// The events sorted by tick (stable), with delta times and, when asked, running status for
// channel messages that repeat the previous status; ends with an end-of-track event at the
// last tick.
Bytes CorpoTracciaGrezzo(std::vector<TEventoGrezzo> eventi, bool runningStatus = true);
