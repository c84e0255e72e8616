#pragma once
// Small songs, grids and float stems for the tests of the SFZ reference, the limiter step and
// the cymbal control.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "services/log_diagnosi.h"
#include "midi/evento_midi.h"
#include "midi/traccia_midi.h"
#include "platform/cartella_temp.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/wav_builder.h"

namespace stem_prova {

inline TEventoMidi Evento(int64_t tick, uint8_t tipo, uint8_t canale, uint8_t d1, uint8_t d2 = 0) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = tipo;
    e.Canale = canale;
    e.Dato1 = d1;
    e.Dato2 = d2;
    return e;
}

// n notes of the key at the velocity, one every half second (480 ticks per quarter, 120 bpm).
inline void AggiungiNote(TArrayEventi& eventi, uint8_t canale, int32_t n, uint8_t nota, uint8_t velocita,
                         int64_t inizio = 0) {
    for (int32_t k = 0; k < n; ++k) {
        eventi.push_back(Nota(inizio + k * 480, canale, nota, velocita));
        eventi.push_back(Evento(inizio + k * 480 + 240, 0x80, canale, nota));
    }
}

// One format-0 file of the events (sorted here), division 480.
inline void ScriviMidi(const std::string& percorso, TArrayEventi eventi) {
    std::vector<uint8_t> traccia;
    ScriviChunkTraccia(traccia, eventi);
    static constexpr uint8_t kTesta[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0};
    // Sized once and copied into: GCC 12 at -O2 reports a bogus out-of-bounds copy
    // (-Warray-bounds) when a vector made from the header's initializer list grows by the track.
    std::vector<uint8_t> file(sizeof kTesta + traccia.size());
    std::copy(std::begin(kTesta), std::end(kTesta), file.begin());
    std::copy(traccia.begin(), traccia.end(), file.begin() + sizeof kTesta);
    ScriviFile(percorso, file);
}

// Grid rows 0..17 with six columns: "Vol %" 100 everywhere, and per channel the description
// "Parte (program)" and the bank.
inline TTestiGriglia Griglia(const std::map<int32_t, std::pair<int32_t, std::string>>& canali) {
    TTestiGriglia g;
    g.Colonne = 6;
    g.Righe.assign(18, std::vector<std::string>(6));
    for (size_t r = 2; r < 18; ++r) g.Righe[r][3] = "100";
    for (const auto& [canale, voce] : canali) {
        g.Righe[static_cast<size_t>(canale + 2)][2] = "Parte (" + std::to_string(voce.first) + ")";
        g.Righe[static_cast<size_t>(canale + 2)][1] = voce.second;
    }
    return g;
}

// A mono 48 kHz float sine stem.
inline void ScriviStem(const std::string& percorso, double hz, double ampiezza, double secondi) {
    ScriviWavFloat(percorso, 1, 48000, Sinusoide(hz, ampiezza, 48000, static_cast<int64_t>(secondi * 48000)));
}

inline std::string LeggiTesto(const std::string& percorso) { return ContenutoFile(percorso); }

// How many files of the private temporary folder begin with the prefix.
inline int32_t FileTemporanei(const std::string& prefisso) {
    int32_t n = 0;
    for (const auto& voce : std::filesystem::directory_iterator(platform::CartellaTemporanea())) {
        if (voce.path().filename().string().starts_with(prefisso)) ++n;
    }
    return n;
}

}  // namespace stem_prova
