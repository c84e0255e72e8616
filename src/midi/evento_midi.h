#pragma once
#include <cstdint>
#include <utility>
#include <vector>

// The status byte of a channel message holds the message type in its high nibble and the
// channel in its low nibble; statuses 0xF0-0xFF are system and meta events, without one.
constexpr bool EStatoCanale(uint8_t stato) { return stato >= 0x80 && stato < 0xF0; }
constexpr uint8_t TipoStato(uint8_t stato) { return static_cast<uint8_t>(stato & 0xF0); }
constexpr uint8_t CanaleStato(uint8_t stato) { return static_cast<uint8_t>(stato & 0x0F); }

// Note-on and note-off from a status byte (with or without its channel) and the velocity.
// A note-on with velocity 0 is a note-off: running status sends note-offs that way.
constexpr bool EStatoNotaOn(uint8_t stato, uint8_t velocita) { return TipoStato(stato) == 0x90 && velocita > 0; }
constexpr bool EStatoNotaOff(uint8_t stato, uint8_t velocita) {
    return TipoStato(stato) == 0x80 || (TipoStato(stato) == 0x90 && velocita == 0);
}

// A tempo meta event's value: microseconds per quarter note, big-endian in its first three
// data bytes.
constexpr uint32_t MicrosecondiQuartoTempo(uint8_t alto, uint8_t medio, uint8_t basso) {
    return (uint32_t{alto} << 16) | (uint32_t{medio} << 8) | basso;
}

// MIDI channel 10, where General MIDI puts the drum kit.
constexpr uint8_t kCanaleBatteria = 9;

constexpr uint8_t kMetaFineTraccia = 0x2F;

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

    // A channel message whose channel can index a table of 16; the channel-message tests
    // below hold only for such a message, so their callers may index by Canale.
    bool EMessaggioCanale() const { return EStatoCanale(Tipo) && Canale < 16; }
    bool DelCanale(int32_t canale) const { return EMessaggioCanale() && Canale == canale; }
    bool ENotaOn() const { return EMessaggioCanale() && EStatoNotaOn(Tipo, Dato2); }
    bool ENotaOff() const { return EMessaggioCanale() && EStatoNotaOff(Tipo, Dato2); }
    // A note-on or note-off, whatever its velocity.
    bool ENota() const { return ENotaOn() || ENotaOff(); }
    bool EControllo(uint8_t numero) const { return EMessaggioCanale() && Tipo == 0xB0 && Dato1 == numero; }
    bool EMeta(uint8_t tipo) const { return Tipo == 0xFF && TipoMeta == tipo; }
    // A tempo meta event with the three bytes of its value (extra bytes are ignored).
    bool ETempo() const { return EMeta(0x51) && Dati.size() >= 3; }
    // Only for an event that ETempo accepts.
    uint32_t MicrosecondiQuarto() const { return MicrosecondiQuartoTempo(Dati[0], Dati[1], Dati[2]); }
};

// Channel messages built whole, for the code that adds events to a song: the tick, the
// channel 0-15 and the data bytes; Ordine places the event among those of its tick, and the
// fields a channel message does not use stay 0.
inline TEventoMidi EventoCanale(int64_t tick, uint8_t tipo, uint8_t canale, uint8_t dato1, uint8_t dato2,
                                int32_t ordine = 0) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = tipo;
    e.Canale = canale;
    e.Dato1 = dato1;
    e.Dato2 = dato2;
    e.Ordine = ordine;
    return e;
}
inline TEventoMidi EventoNota(int64_t tick, uint8_t canale, uint8_t nota, uint8_t velocita, int32_t ordine = 0) {
    return EventoCanale(tick, 0x90, canale, nota, velocita, ordine);
}
// A note-off of its own type (0x80), with its release velocity.
inline TEventoMidi EventoNotaOff(int64_t tick, uint8_t canale, uint8_t nota, uint8_t velocita = 0, int32_t ordine = 0) {
    return EventoCanale(tick, 0x80, canale, nota, velocita, ordine);
}
inline TEventoMidi EventoControllo(int64_t tick, uint8_t canale, uint8_t numero, uint8_t valore, int32_t ordine = 0) {
    return EventoCanale(tick, 0xB0, canale, numero, valore, ordine);
}
inline TEventoMidi EventoProgramma(int64_t tick, uint8_t canale, uint8_t programma, int32_t ordine = 0) {
    return EventoCanale(tick, 0xC0, canale, programma, 0, ordine);
}

// A meta event built whole: its type and its data bytes (without their length).
inline TEventoMidi EventoMeta(int64_t tick, uint8_t tipo, std::vector<uint8_t> dati, int32_t ordine = 0) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = 0xFF;
    e.TipoMeta = tipo;
    e.Dati = std::move(dati);
    e.Ordine = ordine;
    return e;
}
// The end-of-track meta event, placed by ordine among the events of its tick.
inline TEventoMidi EventoFineTraccia(int64_t tick, int32_t ordine) {
    return EventoMeta(tick, kMetaFineTraccia, {}, ordine);
}

using TArrayEventi = std::vector<TEventoMidi>;

// The words of every text-like meta event (types 1 to 15: texts, names, lyrics, markers, cue
// points) released, the events themselves kept: for a copy of a song kept for its notes and
// timing, which a song with a huge text would otherwise make as large as the song.
inline void SvuotaTestiMeta(TArrayEventi& eventi) {
    for (TEventoMidi& e : eventi)
        if (e.Tipo == 0xFF && e.TipoMeta >= 0x01 && e.TipoMeta <= 0x0F) std::vector<uint8_t>().swap(e.Dati);
}

inline bool EFineTraccia(const TEventoMidi& e) { return e.EMeta(kMetaFineTraccia); }
