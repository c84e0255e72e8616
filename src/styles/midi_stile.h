#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The style engine's own small MIDI file model: each MTrk chunk is one list in file order
// with absolute ticks; events are changed in place, marked deleted or appended, and the
// writer sorts each list before it writes it.

struct TEvStile {
    int64_t Tick = 0;
    uint8_t Stato = 0;  // status byte with its channel; 0xFF meta; 0xF0/0xF7 SysEx
    uint8_t Dato1 = 0;  // meta type for a meta event
    uint8_t Dato2 = 0;
    std::vector<uint8_t> Dati;  // meta or SysEx payload without its length
    int32_t Ordine = 0;
    bool Cancellato = false;

    bool EMeta() const { return Stato == 0xFF; }
    bool ESysEx() const { return Stato == 0xF0 || Stato == 0xF7; }
    bool ETipo(uint8_t tipo) const { return !EMeta() && !ESysEx() && (Stato & 0xF0) == tipo; }
    uint8_t Canale() const { return Stato & 0x0F; }
    bool ENotaOn() const { return ETipo(0x90) && Dato2 > 0; }
    bool ENotaOff() const { return ETipo(0x80) || (ETipo(0x90) && Dato2 == 0); }
    bool EProgrammaDi(int32_t canale) const { return ETipo(0xC0) && Canale() == canale; }
    // A tempo event of exactly three bytes, the only kind the tempo map takes.
    bool ETempo() const { return EMeta() && Dato1 == 0x51 && Dati.size() == 3; }
    uint32_t Tempo() const { return (uint32_t{Dati[0]} << 16) | (uint32_t{Dati[1]} << 8) | Dati[2]; }
};

using TTracciaStile = std::vector<TEvStile>;

struct TMidiStile {
    uint16_t Formato = 1;
    uint16_t Divisione = 480;
    std::vector<TTracciaStile> Tracce;
};

// At most five bytes are read; after the fifth the quantity ends whatever its top bit says
// and keeps its low 32 bits. False only when the bytes run out first.
bool LeggiVLQStile(std::span<const uint8_t> dati, size_t& pos, uint32_t& valore);
// Any 32-bit value, in as many seven-bit groups as it needs (up to five bytes).
void ScriviVLQStile(std::vector<uint8_t>& uscita, uint32_t valore);

// A cut inside an event keeps the events before it (true); false only for a data byte
// without a running status.
bool LeggiTracciaStile(std::span<const uint8_t> corpo, TTracciaStile& traccia);
// Sorts the track and appends one MTrk chunk ending in exactly one end of track.
void ScriviTracciaStile(std::vector<uint8_t>& uscita, TTracciaStile& traccia);

void AggiungiEventoStile(TTracciaStile& traccia, int64_t tick, uint8_t stato, uint8_t dato1, uint8_t dato2,
                         int32_t ordine);
void AggiungiTempoStile(TTracciaStile& traccia, int64_t tick, uint32_t tempo, int32_t ordine);

bool LeggiMidiStile(const std::string& percorso, bool rifiutaTimecode, uint16_t& formato, uint16_t& divisione,
                    std::vector<TTracciaStile>& tracce, std::string& messaggio);
bool LeggiMidiStile(const std::string& percorso, bool rifiutaTimecode, TMidiStile& midi, std::string& messaggio);
// The whole file is made first and moved into place, so a failed write keeps what was there.
bool ScriviMidiStile(const std::string& percorso, uint16_t formato, uint16_t divisione,
                     std::vector<TTracciaStile>& tracce, std::string& messaggio);
bool ScriviMidiStile(const std::string& percorso, TMidiStile& midi, std::string& messaggio);
