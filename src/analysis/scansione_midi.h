#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "midi/evento_midi.h"

// A single forward scan of a Standard MIDI File, one track body in memory at a time, that
// hands every event to the caller without building an event list. The song analyses use it
// so that each of them reads the file once.

// The raw header fields, before any substitution of the division.
struct TIntestazioneScansione {
    uint16_t Formato = 0;
    uint16_t Tracce = 0;
    uint16_t Divisione = 0;  // bytes 12-13 as they are (0 or time code included)
};

// One event as met in the file. Data bytes are passed as read, even if corrupt.
struct TEventoScansione {
    int32_t Traccia = 0;  // index of the track chunk in file order
    int64_t Tick = 0;     // sum of the deltas since the start of its track
    uint8_t Stato = 0;    // status byte with its channel; 0xFF meta; 0xF0-0xFE system
    uint8_t Dato1 = 0;
    uint8_t Dato2 = 0;    // 0 for program change and channel pressure
    uint8_t TipoMeta = 0;
    std::span<const uint8_t> Dati;  // meta or system payload, cut to the track body

    uint8_t Tipo() const { return Stato < 0xF0 ? TipoStato(Stato) : Stato; }
    int32_t Canale() const { return CanaleStato(Stato); }
    bool ECanale() const { return EStatoCanale(Stato); }
    bool ENotaOn() const { return EStatoNotaOn(Stato, Dato2); }
    bool ENotaOff() const { return EStatoNotaOff(Stato, Dato2); }
};

// What to do with a data byte that comes before any status byte of its track.
enum class TDatoSenzaStato {
    dsIgnora,   // consumed as a two-byte event that is not reported
    dsTermina,  // ends the scan of that track
};

struct TScansioneMidi {
    std::function<void(const TIntestazioneScansione&)> SuIntestazione;
    std::function<void(int32_t traccia)> SuTraccia;  // before the events of each track chunk
    std::function<void(const TEventoScansione&)> SuEvento;
    TDatoSenzaStato DatoSenzaStato = TDatoSenzaStato::dsIgnora;
};

// False for an empty path, a missing or unreadable file, a header shorter than 14 bytes or
// not "MThd", or an exception (also one thrown by a callback). The tracks start after the
// length the header declares. A chunk that is not "MTrk" or is cut short ends the reading
// of tracks, and a damaged track only ends its own scan: both still give true.
bool ScansionaMidi(const std::string& nomeFile, const TScansioneMidi& scansione);
