#include "audio/saturazione.h"

#include <cmath>

const double ValvolaT0 = std::tanh(0.3);
const double ValvolaG = 1.0 / (0.8 * (1.0 - ValvolaT0 * ValvolaT0));

double SaturazioneMorbida(double x) {
    if (x > 3.0) return 1.0;
    if (x < -3.0) return -1.0;
    return x * (x * x + 27.0) / (9.0 * x * x + 27.0);
}

double SaturazioneValvola(double x) { return (SaturazioneMorbida(0.8 * x + 0.3) - ValvolaT0) * ValvolaG; }
