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
void PulisciFiltroSfz(TFiltroVoceSfz& f);

// Filters a block of one channel in place.
void FiltraBloccoSfz(TFiltroVoceSfz& f, bool destro, double* x, int n);
