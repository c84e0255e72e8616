#pragma once
// Songs and checks shared by the tests of the optional song edits.
#include <cstdint>
#include <string>
#include <vector>

#include "midi/evento_midi.h"

namespace brani_modifiche {

inline constexpr int64_t kSlot = 960;  // two beats at division 480, the grid of voice protection

// Tempo at tick 0 (microseconds per quarter; 0 adds none).
TArrayEventi TracciaTempo(uint32_t microsecondi);

// Two quarter notes of the guide (velocity 100, pitches 60-67 in turn) in each of the slots.
void Guida(TArrayEventi& traccia, int32_t primoSlot, int32_t slot, uint8_t canale = 3);

// One note per slot, a quarter-beat long, an eighth into each slot from primo to ultimo.
void Parte(TArrayEventi& traccia, uint8_t canale, uint8_t nota, uint8_t velocita, int32_t primo, int32_t ultimo);

// A song that gives every song edit something to do: a guide (channel 3) over piano, strings,
// bass, an organ, a violin, a trumpet, a steel-string guitar and drums with loud toms.
std::vector<TArrayEventi> BranoCompleto();

// The velocity of every note-on of the channel in the file, in tick order.
std::vector<int32_t> Velocita(const std::string& percorso, uint8_t canale);

// The file as text: its header bytes, then each track's events one per line.
std::string DescriviFile(const std::string& percorso);

// Compares the file with its expected text in tests/analysis/dati/modifiche/<nome>.txt;
// with TOBRISA_RIGENERA_ATTESI set the expected text is written instead.
void ConfrontaAtteso(const std::string& nome, const std::string& percorso);

}  // namespace brani_modifiche
