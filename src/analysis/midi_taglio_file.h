#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "midi/evento_midi.h"

// The raw Standard MIDI File reader and writer of the timing and cut routines. Events are
// kept as their bytes (always with their status byte), so a copy writes them back unchanged.

namespace midi_taglio {

struct TEvT {
    int64_t Tick = 0;            // absolute ticks from the start of the track
    std::vector<uint8_t> Dati;   // the event with its status byte, as stored
};
using TArrEvT = std::vector<TEvT>;

struct TTraccia {
    TArrEvT Eventi;
};
using TArrTracce = std::vector<TTraccia>;

// The events of the track data in [inizio, fine). A cut event ends the track with the events
// before it; false only for a data byte with no running status to belong to.
bool LeggiEventiTraccia(std::span<const uint8_t> dati, size_t inizio, size_t fine, TArrEvT& eventi);

// Format 1 and division 480 until the header has been read. False for a missing file, a
// header other than "MThd", a zero or time-code division, an unreadable track or no track.
bool LeggiMidiFile(const std::string& nomeFile, uint16_t& formato, uint16_t& divisione, TArrTracce& tracce);

// One output track being built: every event is its delta time and its bytes, never running
// status.
struct TTracciaScritta {
    std::vector<uint8_t> Dati;
    int64_t UltimoTick = 0;
};

void ScriviEvento(TTracciaScritta& traccia, int64_t tick, std::span<const uint8_t> evento);
void ScriviFineTraccia(TTracciaScritta& traccia, int64_t tick);

// Saves the header (format, the number of tracks given, division) and the tracks in one
// piece. True when the whole file now stands under the destination name.
bool SalvaMidiFile(const std::string& destinazione, uint16_t formato, uint16_t divisione,
                   const std::vector<TTracciaScritta>& tracce);

// Events as the module classifies them.
bool EMessaggioCanale(const TEvT& e);  // a channel message of at least 3 bytes
bool ENotaOn(const TEvT& e);           // ... note-on with velocity above 0
bool ENotaOff(const TEvT& e);          // ... note-off, or note-on with velocity 0
bool EFineTracciaGrezza(const TEvT& e);

// Per channel and note number (top bit cleared), the notes still sounding.
using TContatoriNote = std::array<std::array<int32_t, 128>, 16>;

inline int32_t& Contatore(TContatoriNote& contatori, const TEvT& e) {
    return contatori[CanaleStato(e.Dati[0])][e.Dati[1] & 0x7F];
}

// One note-off (velocity 0) per note still counted, channel by channel, note by note.
void ChiudiNoteContate(TTracciaScritta& traccia, const TContatoriNote& contatori, int64_t tick);

}  // namespace midi_taglio
