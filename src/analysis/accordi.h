#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/battute.h"

// Chords and section intensity, bar by bar on top of the bar map.

enum TModoAccordo {
    amMaggiore,
    amMinore,
    amDominante7,
    amMinore7,
    amMaggiore7,
    amDiminuito,
    amIndeterminato,
};

// One bar's chords; with DueAccordi the first holds for the bar's first half and the
// second for its second half.
struct TAccordoRilevato {
    int64_t Tick = 0;  // the bar's start
    uint8_t Fondamentale = 0;  // root pitch class, 0 = C
    TModoAccordo Modo = amIndeterminato;
    double Confidenza = 0.0;
    uint8_t Fondamentale2 = 0;
    TModoAccordo Modo2 = amIndeterminato;
    double Confidenza2 = 0.0;
    bool DueAccordi = false;
};

using TAccordiRilevatiArray = std::vector<TAccordoRilevato>;
using TIntensitaSezioniArray = std::vector<int32_t>;  // per bar: 0 quiet, 1 normal, 2 loud

// The best chord template for a pitch-class profile (weights) with a bass profile (counts).
struct TPunteggioAccordo {
    double Punteggio = -1.0;  // -1 when the profile is empty
    uint8_t Fondamentale = 0;
    int32_t Modello = 0;      // 0-5 in the order of the templates
};
TPunteggioAccordo PunteggioAccordo(const std::array<double, 12>& profilo, const std::array<double, 12>& bassi);
TModoAccordo ModoModello(int32_t modello);

// The chord of every bar from the notes of the listed channels. The second form also hands
// back the bar map it used (marked Regolare when bars of fixed length were used instead).
bool RilevaAccordiDaCanali(const std::string& nomeFile, std::span<const int32_t> canali, TAccordiRilevatiArray& accordi);
bool RilevaAccordiDaCanali(const std::string& nomeFile, std::span<const int32_t> canali, TAccordiRilevatiArray& accordi,
                           TMappaBattute& mappa);

// Quiet, normal or loud per bar from the velocities of the channels not left out, smoothed
// over eight bars and compared with the 30th and 70th percentiles.
bool CalcolaIntensitaSezioni(const std::string& nomeFile, std::span<const int32_t> esclusi,
                             std::span<const int64_t> inizioBattuta, TIntensitaSezioniArray& livelli);
