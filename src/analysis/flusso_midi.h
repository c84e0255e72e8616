#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "midi/cammino_traccia.h"
#include "midi/evento_midi.h"

// The byte-stream reading and writing shared by the per-channel writers (isolation, modified
// copy, humanisation): they rebuild each track in one pass over its bytes without building
// an event list. Variable-length quantities of more than 4 bytes end a track.

// One event as met in a track body.
struct TEventoFlusso {
    uint32_t Delta = 0;
    uint8_t Stato = 0;     // status byte with its channel; 0xFF meta; 0xF0-0xFE system
    uint8_t Dato1 = 0;
    uint8_t Dato2 = 0;     // 0 for program change and channel pressure
    uint8_t TipoMeta = 0;
    std::span<const uint8_t> Dati;  // meta or system payload, cut to what is left of the body

    bool ESistema() const { return Stato >= 0xF0; }
    uint8_t Tipo() const { return TipoStato(Stato); }
    uint8_t Canale() const { return CanaleStato(Stato); }
    bool ENotaOn() const { return EStatoNotaOn(Stato, Dato2); }
    bool ENotaOff() const { return EStatoNotaOff(Stato, Dato2); }
    bool EControllo(uint8_t numero) const { return Tipo() == 0xB0 && Dato1 == numero; }
    bool EFineTraccia() const { return Stato == 0xFF && TipoMeta == kMetaFineTraccia; }
};

// Walks a track body with running status (set by channel statuses only).
class TLettoreFlusso {
public:
    explicit TLettoreFlusso(std::span<const uint8_t> corpo);

    // False at the end of the body and at a failed read, which ends the walk: a quantity
    // longer than 4 bytes, a body that ends inside an event, a data byte without a status to
    // belong to or a channel message whose data byte has its top bit set.
    bool Leggi(TEventoFlusso& e);

    int64_t Tick() const { return cammino_.Tick(); }  // absolute tick of the last event read

private:
    TCamminoTraccia cammino_;
    bool finito_ = false;
};

// The next chunk of the file from pos: its body cut to what is left of the file. False when
// fewer than 8 bytes of chunk header are left. The chunk's identifier is not checked.
bool ProssimoChunk(std::span<const uint8_t> file, size_t& pos, std::span<const uint8_t>& corpo);

// Writers of a track body: every channel message with its status byte, never running status.
void ScriviMessaggio(std::vector<uint8_t>& uscita, uint64_t delta, uint8_t stato, uint8_t dato1, uint8_t dato2 = 0);
// A meta or system event with its length and payload as read.
void ScriviSistema(std::vector<uint8_t>& uscita, uint64_t delta, const TEventoFlusso& e);
// "MTrk", the body's length (4 bytes big-endian) and the body.
void ScriviChunkFlusso(std::vector<uint8_t>& file, const std::vector<uint8_t>& corpo);
// The same chunk with its body written by scrivi straight into the file, with no copy of it
// on the way: a track may hold most of a large song.
template <typename Scrittura>
void ScriviChunkInPosto(std::vector<uint8_t>& file, Scrittura&& scrivi) {
    const size_t inizio = file.size();
    file.insert(file.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
    scrivi(file);
    const auto n = static_cast<uint32_t>(file.size() - inizio - 8);
    for (size_t i = 0; i < 4; ++i) file[inizio + 4 + i] = static_cast<uint8_t>(n >> (24 - 8 * i));
}
// Room for a pass's copy of a file of that size: the source's bytes and a few hundred more
// per track for the events a pass adds, so that the copy is made in one allocation.
inline void RiservaCopiaFlusso(std::vector<uint8_t>& file, size_t byteSorgente, size_t tracce) {
    file.reserve(byteSorgente + tracce * 600);
}
