#pragma once
#include <array>
#include <cstdint>
#include <vector>

// Per channel, the ticks where a sustain-type pedal changes or the sound is cut: a note
// lengthened for legato must not ring over any of them.
using TConfiniPedale = std::array<std::vector<int64_t>, 16>;

// Records the tick for sustain (64), sostenuto (66), all sound off (120), reset all
// controllers (121) and all notes off (123), pressed or released alike.
void AggiungiConfinePedale(TConfiniPedale& confini, int32_t canale, int32_t controllo, int64_t tick);

// The end allowed for a note ending at inizio that wants to reach fineVoluta: never before
// inizio, and one tick short of the first boundary after inizio within the span (a boundary
// exactly at inizio cancels the extension).
int64_t FineNotaConPedale(const TConfiniPedale& confini, int32_t canale, int64_t inizio, int64_t fineVoluta);
