#pragma once
// Shared by the two role reports.
#include <cmath>
#include <string>
#include <vector>

#include "balance/regole_contesto.h"

inline bool LivelloSilenzioso(double v) { return !std::isfinite(v) || v <= -65.0; }

inline std::string NumeroONa(double v, int32_t cifre) { return std::isnan(v) ? "NA" : Decimali(v, cifre); }

// The lines joined with a line feed after each, written at once; throws std::system_error
// when the file cannot be written.
void ScriviRigheRapporto(const std::string& percorso, const std::vector<std::string>& righe);

// The cells joined by tabs.
std::string RigaTab(const std::vector<std::string>& celle);
