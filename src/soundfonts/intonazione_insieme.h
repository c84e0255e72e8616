#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "soundfonts/registro_intonazione.h"

// After all channels are rendered: do the instruments agree in pitch? In each registered
// track the moments where exactly one note sounds alone and steadily are measured against
// what the MIDI commands there; every pair of tracks is compared where both were measured,
// and a tab-separated report names the stretches worth hearing again. A diagnosis only.

// One window of one track: start w x 0.25 s, 0.18 s long.
struct TFinestraInsieme {
    bool Valida = false;
    int32_t Canale = 0;
    int32_t Nota = 0;        // the MIDI note plus the register shift
    double Scarto = 0;       // cents from equal temperament
    double Residuo = 0;      // cents from what the MIDI commands
};

struct TTracciaInsieme {
    std::vector<TFinestraInsieme> Finestre;
    std::string Wav;
    int32_t Valide = 0;
    int32_t NonValutabili = 0;
};

// The diagnosis over the tracks (WAV paths) with the registered renders; the report goes to
// rapporto unless it is "".
void AnalizzaIntonazioneInsieme(const std::vector<std::string>& tracce, const std::string& ffmpeg,
                                const std::string& rapporto);

// One track's windows.
void AnalizzaTracciaInsieme(const TRenderTune& render, const std::string& ffmpeg, TTracciaInsieme& traccia);

// Counts a run of windows over 10 cents apart when it lasts at least three windows, and logs
// the first twenty.
void SegnalaIntervalloInsieme(const TTracciaInsieme& a, const TTracciaInsieme& b, int32_t prima, int32_t fine,
                              double massimo, int32_t& intervalli);

// The value as "0.00".
std::string FormattaCentInsieme(double valore);
