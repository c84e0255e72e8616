#pragma once
// Lyric events and small songs for the lyrics tests.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/midi_eventi.h"

namespace testi_prova {

inline Bytes ByteDi(const std::string& testo) { return Bytes(testo.begin(), testo.end()); }

inline TEventoMidi Lyric(int64_t tick, const std::string& testo) { return Meta(tick, 0x05, ByteDi(testo)); }
inline TEventoMidi TestoMeta(int64_t tick, const std::string& testo) { return Meta(tick, 0x01, ByteDi(testo)); }

inline TEventoMidi Tempo(int64_t tick, uint32_t microsecondi) {
    return Meta(tick, 0x51,
                {static_cast<uint8_t>(microsecondi >> 16), static_cast<uint8_t>(microsecondi >> 8),
                 static_cast<uint8_t>(microsecondi)});
}

// An M-Live SysEx block: 00 20 24 00, the kind, the bytes, F7.
inline TEventoMidi BloccoMLive(int64_t tick, uint8_t tipo, const std::string& testo = "") {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = 0xF0;
    e.Dati = {0x00, 0x20, 0x24, 0x00, tipo};
    for (char c : testo) e.Dati.push_back(static_cast<uint8_t>(c));
    e.Dati.push_back(0xF7);
    return e;
}

inline TEventoMidi Cc(int64_t tick, uint8_t numero, uint8_t valore, uint8_t canale = 0) {
    return midi_eventi::Controllo(tick, canale, numero, valore);
}

// Writes a format-1 file of the tracks (each closed by an end-of-track after its last event).
inline void ScriviMidi(const std::string& percorso, uint16_t divisione, std::vector<TArrayEventi> tracce) {
    for (TArrayEventi& t : tracce) {
        int64_t ultimo = 0;
        for (const TEventoMidi& e : t) ultimo = std::max(ultimo, e.Tick);
        t.push_back(FineTraccia(ultimo));
    }
    ScriviFile(percorso, midi_eventi::FileDiTracce(1, divisione, std::move(tracce)));
}

inline std::string LeggiTesto(const std::string& percorso) { return ContenutoFile(percorso); }

}  // namespace testi_prova
