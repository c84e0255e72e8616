#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "balance/controlli_bilanciamento.h"

// The two doors of the stem balancing. GUI thread only.

// After the per-channel renders of engines 1 and 2, in this order and each under its rule
// letter: the SFZ level reference (Q, engine 2), the channel level balancing (balance switch
// and R, threshold 5 dB), the sustained-peak limiter (Q, engines 1 and 2). Exceptions pass to
// the caller; every exception leaves the last-balance store invalid.
void BilanciaCanali(const std::vector<std::string>& stem, const std::string& midi,
                    const TControlliBilanciamento& controlli);

// BilanciaCanali for the jobs: an exception is logged ("bilanciamento non completato: " and
// its message), NonCompletato is set and the stems are left as they are for the mix. False
// after an exception.
bool BilanciaCanaliProtetto(const std::vector<std::string>& stem, const std::string& midi,
                            const TControlliBilanciamento& controlli);

// The step of engine 0's balanced render, called once with the part stems before they are
// summed: the diagnoses, then (balance switch and R) the balancing with threshold 0. A
// failed balancing is logged and marked as in BilanciaCanaliProtetto and the parts are summed
// as they are; the renderer asks for a cancel itself right after the step.
void PassoMotoreZero(const std::vector<std::string>& stem, const TControlliBilanciamento& controlli);

// Millisecond tick at which the current engine-0 balanced render started.
extern uint64_t InizioMotoreZero;
