#pragma once
#include <cstdint>
#include <vector>

// One MIDI event in memory. Fields an event kind does not use stay 0 (and Dati empty).
struct TEventoMidi {
    int64_t Tick = 0;       // absolute ticks from the start of the event's track
    uint8_t Tipo = 0;       // status without channel for channel messages; 0xFF meta; 0xF0/0xF7 SysEx
    uint8_t Canale = 0;     // 0-15 for channel messages
    uint8_t Dato1 = 0;
    uint8_t Dato2 = 0;
    uint8_t TipoMeta = 0;   // meta type when Tipo is 0xFF
    std::vector<uint8_t> Dati;  // meta or SysEx payload without its length
    int32_t Ordine = 0;     // breaks ties between events of equal Tick
};

using TArrayEventi = std::vector<TEventoMidi>;

constexpr uint8_t kMetaFineTraccia = 0x2F;

inline bool EFineTraccia(const TEventoMidi& e) { return e.Tipo == 0xFF && e.TipoMeta == kMetaFineTraccia; }
