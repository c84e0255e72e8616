#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A song section in which a channel is a delayed copy of another one.
struct TSezEco {
    int64_t Inizio = 0;   // first tick of the range
    int64_t Fine = 0;     // the range ends before this tick
    int64_t Ritardo = 0;  // delay of the copy in ticks, always positive
};

// The delayed-echo state: rebuilt by the echo and doubling detector at the start of every
// job and read later by the per-channel preparation of the same job, which softens or
// removes the copy's repeated notes.
struct TStatoEcoSfasato {
    std::array<int32_t, 16> EcoSfasatoMain;             // main channel of the copy, -1 none
    std::array<int64_t, 16> EcoSfasatoOff{};            // delay behind the main channel, in ticks
    std::array<int32_t, 16> EcoSfasatoModo{};           // 0 none, 1 attenuate, 2 remove
    std::array<std::vector<TSezEco>, 16> EcoSfasatoSez;  // sections; empty for a whole-song copy
    int32_t EcoSfasatoPPQ = 0;                          // division of the ticks above, 0 when unset
    std::string UltimoEcoSfasato;                       // report of the last detection, one line each

    TStatoEcoSfasato() { EcoSfasatoMain.fill(-1); }
};

// The process-wide state is reached only through these calls, which take its lock, so a
// preparation running on a worker never sees a detection half written.

// A copy of the current state.
TStatoEcoSfasato StatoEcoSfasato();

// Replaces the whole state (the detector publishes its result this way).
void ImpostaStatoEcoSfasato(const TStatoEcoSfasato& stato);

// Every channel back to "no copy" and the division to 0; the report stays as it is.
void AzzeraEcoSfasato();

// The report of the last detection, emptied by the call (the jobs write it to the song's log).
std::string PrendiUltimoEcoSfasato();
