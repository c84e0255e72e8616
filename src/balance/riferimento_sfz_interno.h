#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/log_diagnosi.h"
#include "balance/profilo_loudness.h"
#include "platform/processo.h"

// Pieces the SFZ level reference shares with the peak-limiter step.

// The GM program of channel canale (0-based) from its description cell; -1 for none.
int32_t ProgrammaGriglia(const TTestiGriglia* griglia, int32_t canale);

// The absolute target of a part written at base (reference + written level) by its program:
// strings, ensembles and pads 8 dB under it, pianos (and no program) 3.8 dB under it, brass
// 2.6 dB over it.
double BersaglioAssoluto(double base, int32_t programma);

// The calibration gains of the stems from the installed calibration, 0 dB each without one.
std::vector<double> GuadagniCalibrazioneSfz(const std::vector<std::string>& stem, const TTestiGriglia* griglia);

// The song's CalibraLivelliSfz option as the settings loader published it; logs when it is off.
bool CalibraLivelliSfzAttiva();

// What the presence notes of the drums and the bass look at.
struct TPresenzaSfz {
    const std::vector<std::string>& Stem;
    const TProfiliLoudness& Profili;
    const std::vector<int32_t>& Canali;
    const std::vector<double>& Utente;
    const std::vector<double>& G;
    int32_t Batteria;
    const TTestiGriglia* Griglia;
    std::optional<int32_t> CursoreBatteria;
};

// Logs how far the part stands out of the sum of the other stems, and a fader suggestion when
// it holds about as much energy as all of them together. Changes nothing.
void NotaPresenza(const TPresenzaSfz& x, size_t parte, const std::string& nome);

// Stops every process still running (3 s each) when the step leaves, however it leaves.
struct TFermaProcessi {
    std::vector<std::unique_ptr<platform::Processo>>& Processi;
    ~TFermaProcessi();
};
