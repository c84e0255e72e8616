#pragma once
#include <cstdint>

#include "audio/sfz/sfz_regione.h"

// The DAHDSR envelope of a voice, stepped one output frame at a time. The attack rises in a
// straight line; decay and release fall exponentially and reach their target (80 dB down
// for the release) exactly at the end of their time.

enum class TFaseInviluppoSfz : uint8_t { Ritardo, Attacco, Tenuta, Decadimento, Sostegno, Rilascio, Finito };

struct TStatoInviluppoSfz {
    TFaseInviluppoSfz Fase = TFaseInviluppoSfz::Finito;
    double Livello = 0.0;
    double Passo = 0.0;  // the attack's increment, the decay's and release's factor
    int64_t Restanti = 0;
    double Sostegno = 0.0;
    int64_t Ritardo = 0, Attacco = 0, Tenuta = 0, Decadimento = 0, Rilascio = 1;  // frames
};

// Starts the envelope at its delay; a release shorter than `rilascioMinimo` seconds is
// lengthened to it.
void AvviaInviluppoSfz(TStatoInviluppoSfz& s, const TInviluppoSfz& parametri, double frequenza, double rilascioMinimo);
// Goes to the release from the current level (nothing once released or finished).
void RilasciaInviluppoSfz(TStatoInviluppoSfz& s);
// A release of the given length from the current level, even inside a release.
void RilasciaInviluppoSfz(TStatoInviluppoSfz& s, int64_t frame);

void ProssimaFaseInviluppoSfz(TStatoInviluppoSfz& s);

// The levels of the next n frames, as n calls of PassoInviluppoSfz would give them.
void BloccoInviluppoSfz(TStatoInviluppoSfz& s, double* livelli, int n);

// The level of this frame; then one frame on.
inline double PassoInviluppoSfz(TStatoInviluppoSfz& s) {
    const double livello = s.Livello;
    switch (s.Fase) {
        case TFaseInviluppoSfz::Sostegno:
        case TFaseInviluppoSfz::Finito: return livello;
        case TFaseInviluppoSfz::Ritardo:
        case TFaseInviluppoSfz::Tenuta: break;
        case TFaseInviluppoSfz::Attacco: s.Livello += s.Passo; break;
        case TFaseInviluppoSfz::Decadimento: s.Livello = s.Sostegno + (s.Livello - s.Sostegno) * s.Passo; break;
        case TFaseInviluppoSfz::Rilascio: s.Livello *= s.Passo; break;
    }
    if (--s.Restanti <= 0) ProssimaFaseInviluppoSfz(s);
    return livello;
}
