#pragma once
#include <cstdint>
#include <vector>

#include "analysis/rilevamento_eco.h"

// The three tests that tell whether one channel plays a delayed copy of another, tried in
// this order by the echo detector. The tolerances are those of 480 ticks per quarter
// (15 ticks for a match, 30 for the smallest lag) scaled to the detection's division.

// The two channels play the same pitches in the same rhythm, the second starting a constant
// offset later. Records nothing.
bool EcoPerSequenza(const std::vector<TNotaEco>& a, const std::vector<TNotaEco>& b, int32_t divisione,
                    int32_t programmaA, int32_t programmaB);

// Over the whole song one channel's notes recur in the other at one constant delay. On yes
// records the copy (flag, delay, main channel) and appends a report line.
bool EcoSfasatoIntero(TRilevamentoEco& r, int a, int b);

// The same decided window by window: the bar ranges in which one channel is a delayed copy.
// On yes records the copy with its sections and appends a report line.
bool EcoSfasatoPerSezioni(TRilevamentoEco& r, int a, int b);

struct TEsitoFinestraEco {
    int64_t Ritardo = 0;  // signed: positive when the copy is the channel with more notes
    int32_t Copia = -1;
    int32_t Principale = -1;
};

// One window [inizio, fine) of the section test for the pair (a, b).
bool FinestraEcoSfasato(const TRilevamentoEco& r, int a, int b, int64_t inizio, int64_t fine,
                        TEsitoFinestraEco& esito);

// The best lag of a lag histogram of 2D + 1 counters (index = lag + D) within -R..+R,
// skipping lags below minLag in size: the first lag whose counters within tol of it sum to
// strictly more than any lag before. 0 when every lag scores 0.
int64_t MiglioreRitardo(const std::vector<int32_t>& istogramma, int64_t D, int64_t R, int64_t tol, int64_t minLag);
