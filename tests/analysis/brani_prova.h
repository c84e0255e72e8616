#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "support/midi_builder.h"

// Events and whole songs for the analysis tests, built in code.

TEventoMidi EventoFirmaTempo(int64_t tick, uint8_t numeratore, uint8_t potenza);

// A note-on at inizio and its note-off after durata ticks.
void AggiungiNota(TArrayEventi& lista, int64_t inizio, int64_t durata, uint8_t canale, uint8_t nota,
                  uint8_t velocita = 100);

// An "MTrk" chunk holding the events (sorted, ending with an end of track).
Bytes ChunkEventi(TArrayEventi eventi);

// A format-1 file with one track per list, written to percorso.
void ScriviBrano(const std::string& percorso, const std::vector<TArrayEventi>& tracce, uint16_t divisione = 480);
