#pragma once

// One second-order filter section in transposed direct form II, with its own state for the
// left and the right channel.
struct TBiquad {
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1Sinistro = 0.0, z2Sinistro = 0.0;
    double z1Destro = 0.0, z2Destro = 0.0;
};

// Coefficients divided by a0; the state is cleared.
void ImpostaBiquad(TBiquad& f, double b0, double b1, double b2, double a0, double a1, double a2);
// Audio EQ Cookbook low- and high-pass sections.
void ProgettaPassaBasso(TBiquad& f, double frequenzaCampionamento, double frequenza, double q);
void ProgettaPassaAlto(TBiquad& f, double frequenzaCampionamento, double frequenza, double q);
double ElaboraBiquad(TBiquad& f, bool destro, double x);
// Clears a recursive state value below 1e-20 so that the recursion does not crawl through
// denormals on silence.
inline void AzzeraDenormale(double& v) {
    if (v > -1e-20 && v < 1e-20) v = 0.0;
}
// The same for a section's state; inline, as voices call it once per block.
inline void AzzeraDenormali(TBiquad& f) {
    AzzeraDenormale(f.z1Sinistro);
    AzzeraDenormale(f.z2Sinistro);
    AzzeraDenormale(f.z1Destro);
    AzzeraDenormale(f.z2Destro);
}
