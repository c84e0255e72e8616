#pragma once
#include <array>
#include <cstdint>

#include "midi/passo_midi.h"

// What the groove pass learns about a song before it changes anything.

struct TValoriGroove {
    int64_t Divisione = 480;
    int64_t BattitiPerBattuta = 4;
    double TickPerMs = 0.0;  // from the tempo at tick 0; the whole song is timed with it
};

enum class TMeccanico { mcNo, mcVelocita, mcSoloTempo };

struct TStatisticheGroove {
    std::array<bool, 16> CanaleMeccanico{};            // channels other than 9
    std::array<TMeccanico, 128> NotaBatteria{};         // drum notes of channel 9
    std::array<uint8_t, 16> Programma{};               // last program change in file order
};

TValoriGroove ValoriGroove(const TFileMidiTracce& file);
TStatisticheGroove StatisticheGroove(const TFileMidiTracce& file, const TValoriGroove& valori);
