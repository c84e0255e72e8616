#pragma once
#include <cstdint>

#include "audio/sfz/sfz_regione.h"

// One LFO of a sounding voice, stepped once per control block: silent through its delay,
// then its depth fades in over its fade time.
struct TStatoLfoSfz {
    const TLfoSfz* Lfo = nullptr;
    uint8_t Indice = 0;       // in the region's Lfo list
    double Fase = 0.0;        // cycles, 0-1
    double Passo = 0.0;       // cycles per frame
    int64_t Ritardo = 0;      // frames still silent
    double Livello = 1.0;     // the fade, 0-1
    double PassoLivello = 1.0;
    // The depths with their controllers (cents, dB, cents).
    double Pitch = 0.0, Volume = 0.0, Cutoff = 0.0;
};

// What the LFOs of a voice add at one moment.
struct TUscitaLfoSfz {
    double Centesimi = 0.0;  // pitch
    double Decibel = 0.0;    // volume
    double CentesimiCutoff = 0.0;
};

// The wave at a phase (cycles, 0-1), between -1 and 1; the triangle and sine start at 0 rising.
double FormaLfoSfz(TFormaLfoSfz forma, double fase);

void AvviaLfoSfz(TStatoLfoSfz& s, const TLfoSfz& lfo, uint8_t indice, double frequenza);
// Whether the LFO moves anything at all (a frequency and some depth, its controllers too).
bool LfoAttivoSfz(const TLfoSfz& lfo, const TRegioneSfz& r, uint8_t indice);

// Adds the LFO's value now to `uscita`, then moves it `frame` frames on.
void PassoLfoSfz(TStatoLfoSfz& s, int frame, TUscitaLfoSfz& uscita);
