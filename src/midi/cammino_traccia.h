#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "midi/quantita_vlq.h"

// A walk over the bytes of one track body, event by event, with the rules of running status,
// long quantities and cut events written once. Each reader picks, in TRegoleCammino, how it
// treats the malformed cases the readers of the program have always treated differently, and
// keeps only its own decisions about what it collects.

// A quantity whose last allowed byte still has its top bit set.
enum class TQuantitaLunga : uint8_t {
    qlFinisce,  // the quantity ends with that byte and the walk goes on
    qlTermina,  // the track ends (TFineCammino::fcQuantitaLunga)
};

// A data byte that comes before any status byte of its track.
enum class TDatoSenzaStatoTraccia : uint8_t {
    dtTermina,      // the track ends (TFineCammino::fcSenzaStato)
    dtSaltaCoppia,  // it is dropped with the byte after it, as a two-byte message would be
};

// A meta or system payload declared longer than what is left of the body.
enum class TCaricoOltre : uint8_t {
    coTermina,  // a cut: the track ends before that event
    coTaglia,   // the event is given with the bytes that are left, and the track ends after it
};

// The statuses 0xF1-0xF6 and 0xF8-0xFE.
enum class TAltroSistema : uint8_t {
    asConCarico,   // read as sysex is: a length and a payload; the running status stays
    asComeCanale,  // read as a message with two data bytes, and taken as the running status
};

struct TRegoleCammino {
    size_t MassimoByteVLQ = kVLQSenzaLimite;
    TQuantitaLunga QuantitaLunga = TQuantitaLunga::qlFinisce;
    TDatoSenzaStatoTraccia DatoSenzaStato = TDatoSenzaStatoTraccia::dtSaltaCoppia;
    TCaricoOltre CaricoOltre = TCaricoOltre::coTermina;
    TAltroSistema AltroSistema = TAltroSistema::asConCarico;
    bool Quantita64Bit = false;  // quantities keep their low 64 bits instead of 32
};

// Why the walk ended.
enum class TFineCammino : uint8_t {
    fcIntera,         // the body ended where an event would begin
    fcTaglio,         // the body ended inside an event (or right after a delta)
    fcSenzaStato,     // a data byte without a status, under dtTermina
    fcQuantitaLunga,  // a quantity too long, under qlTermina
};

// One event as met in the body.
struct TPassoTraccia {
    uint64_t Delta = 0;  // this event's own (a dropped data byte's delta counts in Tick only)
    int64_t Tick = 0;    // the deltas summed from the start of the body
    uint8_t Stato = 0;   // the status byte, the running one when the event has none
    uint8_t TipoMeta = 0;
    // A message's one or two data bytes; a meta or system event's payload.
    std::span<const uint8_t> Dati;
    // Every byte after the status byte (or from the first data byte under running status):
    // for a meta event its type, length and payload.
    std::span<const uint8_t> Corpo;

    bool EMeta() const { return Stato == 0xFF; }
    bool ESysEx() const { return Stato == 0xF0 || Stato == 0xF7; }
    uint8_t Dato1() const { return Dati.empty() ? 0 : Dati[0]; }
    uint8_t Dato2() const { return Dati.size() < 2 ? 0 : Dati[1]; }
};

class TCamminoTraccia {
public:
    explicit TCamminoTraccia(std::span<const uint8_t> corpo, const TRegoleCammino& regole = {})
        : corpo_(corpo), regole_(regole) {}

    // The next event; false once the walk has ended, Fine() telling why.
    bool Prossimo(TPassoTraccia& passo);

    TFineCammino Fine() const { return fine_; }
    // The first byte not yet walked.
    size_t Pos() const { return pos_; }
    // The deltas read whole so far, with one the track ended after.
    int64_t Tick() const { return tick_; }

private:
    bool Termina(TFineCammino perche);
    bool LeggiQuantita(uint64_t& valore);
    bool LeggiStato(uint8_t& stato);
    bool LeggiMessaggio(TPassoTraccia& passo);
    bool LeggiCarico(TPassoTraccia& passo);
    bool ECanale(uint8_t stato) const;

    std::span<const uint8_t> corpo_;
    TRegoleCammino regole_;
    size_t pos_ = 0;
    int64_t tick_ = 0;
    uint8_t corrente_ = 0;  // the running status, 0 while there is none
    bool finito_ = false;
    TFineCammino fine_ = TFineCammino::fcIntera;
};
