#pragma once
// A song laid out as some sequencers export it: a tempo track, then many short tracks that
// share a few channels, each track playing its own notes.

#include <cstdint>
#include <vector>

#include "support/canzone_prova.h"

namespace canzone_prova {

// tracce tracks after the tempo track (120 beats a minute, 480 ticks a beat); track i plays
// notePerTraccia quarter notes on channel i % canali (channel 0 upward, at most 8, the drums'
// channel never among them) and starts with its channel's program change: piano, electric
// piano, vibraphone, organ, bass, strings, trumpet and flute. The notes of the
// tracks take turns over a 20-second span, so every track sounds and the song stays short.
inline std::vector<TArrayEventi> CanzoneMolteTracce(int32_t tracce, int32_t notePerTraccia = 2, uint8_t canali = 8) {
    constexpr uint8_t kProgrammi[8] = {0, 4, 11, 19, 33, 48, 56, 73};
    std::vector<TArrayEventi> song{{Tempo(0, 500000)}};
    for (int32_t i = 0; i < tracce; ++i) {
        const auto canale = static_cast<uint8_t>(i % canali);
        TArrayEventi t{Programma(0, canale, kProgrammi[canale])};
        for (int32_t k = 0; k < notePerTraccia; ++k) {
            const int64_t inizio = ((i % 40) * notePerTraccia + k) * 480 / notePerTraccia;
            AggiungiNota(t, inizio, 400, canale, static_cast<uint8_t>(48 + (i + k * 7) % 36), 100);
        }
        song.push_back(std::move(t));
    }
    return song;
}

}  // namespace canzone_prova
