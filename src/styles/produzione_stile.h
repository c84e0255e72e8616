#pragma once
#include <array>
#include <string>

#include "styles/catalogo_stili.h"

// The production level of a style: the mixer's style settings (compressor chain, fade,
// reverb multiplier and the spectral profile it corrects the mix toward). Never fails; a
// choice without a style or production leaves no profile.
void ImpostaProduzioneStile(const TSceltaStile& scelta);

void ImpostaFasceProfiloStile(const std::array<double, 7>& A, const std::array<double, 7>& B, double a, double b,
                              double margine);

// Two decimals with "." whatever the locale.
std::string FormatoProduzione(double valore);
