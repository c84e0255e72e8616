#pragma once
// Where the hand of a guitarist would squeak: the candidates of the string-noise analysis.
#include <array>
#include <cstdint>
#include <vector>

#include "midi/evento_midi.h"

enum TTipoRumore : int32_t { trScivolata = 0, trSpostamento = 1, trAccordo = 2, trBasso = 3 };

struct TCandidatoRumore {
    int64_t Tick = 0;
    int32_t Canale = 0;
    int32_t Tipo = trScivolata;
    int64_t Anticipo = 1;  // ticks before the note at which the noise starts
    int32_t Pan = 64;
    int32_t Velocita = 1;
};

struct TAnalisiRumori {
    std::vector<TCandidatoRumore> Candidati;  // in list order
    std::array<int32_t, 16> ProgrammaUltimaNota{};  // program at each channel's last note-on, -1 none
    int64_t UltimoTick = 0;
};

// Walks the events in list order (track after track) with the division D.
TAnalisiRumori AnalizzaRumoriCorde(const TArrayEventi& eventi, int32_t divisione, uint16_t canaliEsclusi);
