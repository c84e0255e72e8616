#pragma once
// The slot grid of voice protection, shared by the core step's files only.
#include <array>
#include <cstdint>
#include <vector>

#include "analysis/tracce_proteggi.h"

struct TCcPunto {
    int64_t Tick = 0;
    int32_t Valore = 0;
};
using TCcLista = std::vector<TCcPunto>;

// Channel volume and expression of every channel, each list sorted by tick.
struct TControlliCanali {
    std::array<TCcLista, 16> Volume;
    std::array<TCcLista, 16> Espressione;

    // The loudness proxy of a note on the 0..127 scale from its velocity and the channel's
    // controllers in force at its tick.
    double Livello(int32_t canale, int64_t tick, int32_t velocita) const;
};

struct TNotaGuida {
    int64_t Inizio = 0;
    int64_t Fine = 0;
    int32_t Altezza = 0;
    int32_t Velocita = 0;
    double Livello = 0.0;  // with the guide channel's controllers of the working file
};

enum class TClasseCanale { ccNessuna, ccBasso, ccAccompagnamento };

// What the grid needs to know of the working file.
struct TIngressoGriglia {
    const TTracceMidi* Lavoro = nullptr;
    const TControlliCanali* Controlli = nullptr;
    std::vector<TNotaGuida> Guida;
    std::array<TClasseCanale, 16> Classi{};
    std::array<int32_t, 16> PrimoProgramma{};
    int32_t Divisione = 480;
    int64_t UltimoTick = 0;
    int32_t Basso = 0;  // the guide register, accompaniment notes outside it are left alone
    int32_t Alto = 127;
    double Tempo = 100.0;  // beats per minute
    bool Batteria = false;
};

// Smoothed gains of every channel per slot and how much each channel was lowered.
struct TGuadagniCanto {
    int64_t Lunghezza = 1;  // ticks per slot
    std::array<std::vector<double>, 16> Guadagno;
    std::array<int32_t, 16> Abbassati{};
    std::array<double, 16> Riduzione{};
};

// The longest grid the step takes on; a file beyond it (ticks far past any song) is refused.
inline constexpr int64_t kSlotMassimi = 262'144;

// Slots of two beats across the whole song: where the guide sings, how loud the parts
// around it are, and the gains that keep them below it. False when the grid would be
// longer than kSlotMassimi.
bool CalcolaGuadagniCanto(const TIngressoGriglia& ingresso, TGuadagniCanto& guadagni);
