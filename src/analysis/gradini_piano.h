#pragma once
#include <cstdint>
#include <vector>

// Anti-spring for pianos: where a piano part's level drops in a sudden step (a mechanical
// edit rather than playing), the notes after the drop are lifted back and let down gradually
// over a window of eight beats, never above the level before the drop.

struct TNotaPianoRacc {
    int64_t Tick = 0;
    int32_t Velocita = 0;
};
using TNotePianoRacc = std::vector<TNotaPianoRacc>;

struct TGradinoPianoRacc {
    int64_t Tick = 0;
    int32_t Spinta = 0;  // velocity units added at the step, shrinking to 0 over the window
    int32_t Tetto = 0;   // the level before the drop
};
using TGradiniPianoRacc = std::vector<TGradinoPianoRacc>;

// The steps of the notes (velocity above 10) of a piano channel; returns their number. The
// threshold is the setting "SogliaAntiMollaPiano". Fewer than 8 notes give no step and a
// window of 0.
int32_t CostruisciGradiniPiano(TNotePianoRacc note, uint16_t divisione, int32_t soglia, TGradiniPianoRacc& gradini,
                               int64_t& finestra);

// The velocity of a note at the tick once the step that covers it (if any) is applied.
int32_t ApplicaGradiniPiano(const TGradiniPianoRacc& gradini, int64_t finestra, int64_t tick, int32_t velocita);

// The element at min(n - 1, trunc((n - 1) x q + 0.5)) of the sorted values; 0 for none.
int32_t PercentileRacc(std::vector<int32_t> valori, double q);
