#pragma once
#include "audio/biquad.h"
#include "audio/sfz/sfz_regione.h"

// The low-pass filter of a voice: one pole, or one, two or three cookbook sections for the
// 2-, 4- and 6-pole types, the resonance (dB) raising the first section's peak. The cutoff
// moves with the filter envelope, so the coefficients change while the state is kept.
struct TFiltroVoceSfz {
    TFiltroSfz Tipo = TFiltroSfz::Nessuno;
    int Sezioni = 0;
    TBiquad Sezione[3];
    double Q = 0.0;
    double PoloA = 0.0;  // one-pole coefficient
    double PoloSinistro = 0.0, PoloDestro = 0.0;
    double Cutoff = -1.0;  // the cutoff of the current coefficients
};

void AvviaFiltroSfz(TFiltroVoceSfz& f, TFiltroSfz tipo, double resonance);
// New coefficients for a cutoff (Hz), kept below the Nyquist frequency.
void ImpostaCutoffSfz(TFiltroVoceSfz& f, double cutoff, double frequenza);
// Clears state values that crawl towards zero (denormals on silence).
inline void PulisciFiltroSfz(TFiltroVoceSfz& f) {
    for (int i = 0; i < f.Sezioni; ++i) AzzeraDenormali(f.Sezione[i]);
    AzzeraDenormale(f.PoloSinistro);
    AzzeraDenormale(f.PoloDestro);
}

// Filters a block of one channel in place through the one pole, or through every section
// but the last: the voice runs that one in its mixing pass (SezioneFinaleSfz), where its
// recursion overlaps the gains' work instead of waiting on its own chain.
void FiltraBloccoSfz(TFiltroVoceSfz& f, bool destro, double* x, int n);

// The section the voice runs in its mixing pass; nullptr for the one pole.
inline TBiquad* SezioneFinaleSfz(TFiltroVoceSfz& f) { return f.Sezioni > 0 ? &f.Sezione[f.Sezioni - 1] : nullptr; }

// One sample through a section in transposed direct form II, its state in s1 and s2. The
// input's terms are summed first, so that the chain from one output to the next is one
// multiplication and two additions.
inline double PassoSezioneSfz(const TBiquad& b, double x, double& s1, double& s2) {
    const double y = b.b0 * x + s1;
    s1 = (b.b1 * x + s2) - b.a1 * y;
    s2 = b.b2 * x - b.a2 * y;
    return y;
}

// The same section two samples at a time: the state two samples on is computed straight from
// the state now (the square of the one-step matrix), which halves the chain from sample to
// sample. The state is the transposed form's, so the cutoff may move between blocks as before.
struct TDoppioPassoSfz {
    double b0 = 0.0, a1 = 0.0, e1 = 0.0;     // y = b0 x + s1; s1 one step on = e1 x - a1 s1 + s2
    double p11 = 0.0, p12 = 0.0, p21 = 0.0, p22 = 0.0;  // the state two steps on from the state
    double q11 = 0.0, q12 = 0.0, q21 = 0.0, q22 = 0.0;  // ... and from the two inputs
};

TDoppioPassoSfz DoppioPassoSfz(const TBiquad& b);

inline void DoppioPassoSezioneSfz(const TDoppioPassoSfz& c, double x0, double x1, double& s1, double& s2, double& y0,
                                  double& y1) {
    y0 = c.b0 * x0 + s1;
    y1 = c.b0 * x1 + ((c.e1 * x0 + s2) - c.a1 * s1);
    const double n1 = c.p11 * s1 + (c.p12 * s2 + (c.q11 * x0 + c.q12 * x1));
    s2 = c.p21 * s1 + (c.p22 * s2 + (c.q21 * x0 + c.q22 * x1));
    s1 = n1;
}
