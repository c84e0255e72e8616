#pragma once
#include <cstdint>
#include <string>

// How much a quiet SFZ bank is raised: 10^(-m/20) for a mean m of its "volume=" opcodes below
// -3 dB (m limited to -12 dB), else 1.0. Remembered per path for the whole run.
double GuadagnoCompensazioneSfz(const std::string& percorsoSfz);

// The transposition of an SFZ bank laid out an octave or more away: the value of its
// "transpose=" opcodes when all agree and it is 12 or more in magnitude, else 0. Remembered
// per path for the whole run; safe to call from several threads at once.
int32_t TrasposizioneSfz(const std::string& percorsoSfz);

// Forgets the remembered SFZ answers (tests).
void AzzeraCacheSfz();
