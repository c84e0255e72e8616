#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The texts of the channel grid as the window shows them, row by row. Row 0 holds the
// headings, row 1 the global SoundFont, rows 2-17 channels 1-16; the columns are "Canale",
// the bank path, "Traccia / Strumento", "Vol %", "Muto" and "Ton".
struct TTestiGriglia {
    int32_t Colonne = 0;
    std::vector<std::vector<std::string>> Righe;  // Righe[riga][colonna]

    // "" for a cell outside the rows or columns given.
    const std::string& Cella(int32_t Colonna, int32_t Riga) const;
};
