#pragma once
// Channel events and whole files built from event lists, for tests of the MIDI passes.
#include <cstdint>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "midi/passo_midi.h"
#include "midi/traccia_midi.h"
#include "support/midi_builder.h"

namespace midi_eventi {

inline TEventoMidi MessaggioCanale(int64_t tick, uint8_t tipo, uint8_t canale, uint8_t dato1, uint8_t dato2 = 0) {
    return EventoCanale(tick, tipo, canale, dato1, dato2);
}

inline TEventoMidi NotaOff(int64_t tick, uint8_t canale, uint8_t nota) { return MessaggioCanale(tick, 0x80, canale, nota); }
inline TEventoMidi Controllo(int64_t tick, uint8_t canale, uint8_t numero, uint8_t valore) {
    return MessaggioCanale(tick, 0xB0, canale, numero, valore);
}
inline TEventoMidi Programma(int64_t tick, uint8_t canale, uint8_t programma) {
    return MessaggioCanale(tick, 0xC0, canale, programma);
}
inline TEventoMidi Bend(int64_t tick, uint8_t canale, uint8_t lsb, uint8_t msb) {
    return MessaggioCanale(tick, 0xE0, canale, lsb, msb);
}

// A file of the given tracks, each written in file order (order keys follow the list).
inline Bytes FileDiTracce(uint16_t formato, uint16_t divisione, std::vector<TArrayEventi> tracce) {
    Bytes file = FileMidi(formato, static_cast<uint16_t>(tracce.size()), divisione, {});
    for (TArrayEventi& t : tracce) {
        for (size_t i = 0; i < t.size(); ++i) t[i].Ordine = static_cast<int32_t>(i);
        ScriviChunkTraccia(file, t);
    }
    return file;
}

// Every track of a file in the compact text form of Descrivi; empty when it cannot be read.
inline std::vector<std::vector<std::string>> DescriviTracce(const std::string& percorso) {
    TFileMidiTracce file;
    std::vector<std::vector<std::string>> tracce;
    if (!LeggiFileMidiTracce(percorso, file)) return tracce;
    for (const TArrayEventi& t : file.Tracce) tracce.push_back(Descrivi(t));
    return tracce;
}

}  // namespace midi_eventi
