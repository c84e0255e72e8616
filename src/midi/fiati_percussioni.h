#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "midi/correttore_tipi.h"

// The parts of the wind velocity balance that other passes and tests look at. The passes
// themselves (NeutralizzaBendAccordiFiati, BilanciaVelocityFiati) are declared with the
// corrector's other passes.

// Count, sum, smallest and largest velocity of a channel's note-ons with velocity above 0.
struct TVelocitaCanale {
    int32_t Numero = 0;
    int64_t Somma = 0;
    int32_t Minima = 127;
    int32_t Massima = 0;
    double Media() const { return Numero > 0 ? static_cast<double>(Somma) / Numero : 0.0; }
};

using TVelocitaCanali = std::array<TVelocitaCanale, 16>;

TVelocitaCanali VelocitaCanali(const std::vector<const TArrayEventi*>& tracce);

// Channels (never 9) that play at least 20 notes all within 3 velocity steps of each other
// and on average at 95 or more: a mechanical part that says nothing about the song's level.
TCanaliPasso CanaliVelocityPiatta(const TVelocitaCanali& velocita);

// The flat channels plus the muted guide channels of the engine state.
void CanaliEsclusiRiferimento(const std::vector<TArrayEventi>& tracce, TCanaliPasso& esclusi);

// Mean of the channel means of the channels that set the song's level: not 9, at least 8
// notes, neither excluded nor scaled (ance) nor chromatic percussion; 0 when none.
double VelocityRiferimento(const std::vector<TArrayEventi>& tracce, const TCanaliPasso& ance,
                           const TCanaliPasso& percussioni);
