#pragma once
#include <array>
#include <cstdint>
#include <string>

// Chorus recovery: a choir channel whose notes were all written with velocity 1 (at least
// four of them, and no notes of other programs) is a part meant to be heard at the level of
// the rest of the song. The song is analysed once per file (path, age and the muted guide
// channels) and the modified copy of each channel gives those notes the restored velocity:
// 0.55 x the median velocity above 10 of the other programs' notes (the muted guides left
// out), within 40..64; 48 when fewer than 8 such notes exist. Guarded: safe from any thread.

struct TCoriMinimi {
    bool Analizzato = false;             // an analysis is cached
    int32_t Velocita = 48;               // the restored velocity
    std::array<bool, 16> Recupero{};     // channels whose velocity-1 notes are restored
};

// Refreshes the analysis when the song, its age or the muted guide channels changed. An
// empty path or a missing file forgets the analysis: no channel is restored.
void ImpostaSorgenteCoriMinimi(const std::string& percorsoMidi);

// The analysis as it stands.
TCoriMinimi CoriMinimi();

// The restored chorus velocity (48 until an analysis sets it).
int32_t VelocitaCoroRecuperato();

// Back to the start: nothing analysed, velocity 48.
void AzzeraCoriMinimi();
