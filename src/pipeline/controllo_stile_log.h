#pragma once
#include <cstdint>
#include <string>

#include "services/testi_griglia.h"

// The arrangement check of a styled song, written into the song's log before a preview or
// a render. It runs only for a song whose [Stile] names a style and an existing source,
// and once for each combination of file, file age, key and grid octaves (ultimaFirma
// remembers the last one).
void ControllaStileNelLog(const std::string& midi, const TTestiGriglia& griglia, int32_t tonalita,
                          std::string& ultimaFirma);
