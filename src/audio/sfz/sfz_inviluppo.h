#pragma once
#include <cstdint>

#include "audio/sfz/sfz_regione.h"

// The DAHDSR envelope of a voice, stepped a block of output frames at a time. The attack
// rises in a straight line; decay and release fall exponentially and reach their target
// (80 dB down for the release) exactly at the end of their time.

enum class TFaseInviluppoSfz : uint8_t { Ritardo, Attacco, Tenuta, Decadimento, Sostegno, Rilascio, Finito };

struct TStatoInviluppoSfz {
    TFaseInviluppoSfz Fase = TFaseInviluppoSfz::Finito;
    double Livello = 0.0;
    double Passo = 0.0;  // the attack's increment, the decay's and release's factor
    int64_t Restanti = 0;
    double Sostegno = 0.0;
    int64_t Ritardo = 0, Attacco = 0, Tenuta = 0, Decadimento = 0, Rilascio = 1;  // frames
    // The last Passo^EsponentePotenza of AvanzaInviluppoSfz: blocks mostly have one length.
    double BasePotenza = 0.0, Potenza = 1.0;
    int EsponentePotenza = 0;
};

// Starts the envelope at its delay; a release shorter than `rilascioMinimo` seconds is
// lengthened to it.
void AvviaInviluppoSfz(TStatoInviluppoSfz& s, const TInviluppoSfz& parametri, double frequenza, double rilascioMinimo);
// Goes to the release from the current level (nothing once released or finished).
void RilasciaInviluppoSfz(TStatoInviluppoSfz& s);
// A release of the given length from the current level, even inside a release.
void RilasciaInviluppoSfz(TStatoInviluppoSfz& s, int64_t frame);

void ProssimaFaseInviluppoSfz(TStatoInviluppoSfz& s);

// Moves n frames on and returns the level at the start, a stage at a time in closed form.
double AvanzaInviluppoSfz(TStatoInviluppoSfz& s, int n);

// The levels of the next n frames.
void BloccoInviluppoSfz(TStatoInviluppoSfz& s, double* livelli, int n);
