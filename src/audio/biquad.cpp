#include "audio/biquad.h"

#include <cmath>
#include <numbers>

void ImpostaBiquad(TBiquad& f, double b0, double b1, double b2, double a0, double a1, double a2) {
    f = TBiquad{};
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = a1 / a0;
    f.a2 = a2 / a0;
}

void ProgettaPassaBasso(TBiquad& f, double frequenzaCampionamento, double frequenza, double q) {
    const double w = 2.0 * std::numbers::pi * frequenza / frequenzaCampionamento;
    const double c = std::cos(w);
    const double alfa = std::sin(w) / (2.0 * q);
    ImpostaBiquad(f, (1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alfa, -2.0 * c, 1.0 - alfa);
}

void ProgettaPassaAlto(TBiquad& f, double frequenzaCampionamento, double frequenza, double q) {
    const double w = 2.0 * std::numbers::pi * frequenza / frequenzaCampionamento;
    const double c = std::cos(w);
    const double alfa = std::sin(w) / (2.0 * q);
    ImpostaBiquad(f, (1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alfa, -2.0 * c, 1.0 - alfa);
}

double ElaboraBiquad(TBiquad& f, bool destro, double x) {
    double& z1 = destro ? f.z1Destro : f.z1Sinistro;
    double& z2 = destro ? f.z2Destro : f.z2Sinistro;
    const double y = f.b0 * x + z1;
    z1 = f.b1 * x - f.a1 * y + z2;
    z2 = f.b2 * x - f.a2 * y;
    return y;
}
