#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "midi/evento_midi.h"

// Small helpers that build MIDI bytes and events in tests.

using Bytes = std::vector<uint8_t>;

// A complete file: "MThd" with the given format, track count and division, then the chunks.
Bytes FileMidi(uint16_t formato, uint16_t tracce, uint16_t divisione, std::initializer_list<Bytes> chunk);

// An "MTrk" chunk around a track body (length taken from the body unless given).
Bytes ChunkTraccia(const Bytes& corpo);
Bytes ChunkTracciaConLunghezza(const Bytes& corpo, uint32_t lunghezzaDichiarata);

TEventoMidi Nota(int64_t tick, uint8_t canale, uint8_t nota, uint8_t velocita, int32_t ordine = 0);
TEventoMidi Meta(int64_t tick, uint8_t tipo, Bytes dati, int32_t ordine = 0);
TEventoMidi FineTraccia(int64_t tick, int32_t ordine = 0);

// "tick:TT.c.d1.d2" for channel messages, "tick:TT/mm[hex payload]" for the others.
std::string Descrivi(const TEventoMidi& e);
std::vector<std::string> Descrivi(const TArrayEventi& eventi);

void ScriviFile(const std::string& percorso, const Bytes& contenuto);
