#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "soundfonts/qualita_sf.h"

// A guess, from file and folder names alone, of which banks suit each instrument family, so
// that the folder search measures the best-named candidates first.

// Per family "keyword:weight|keyword:weight|..."; a negative weight says the word suggests
// another instrument.
extern const std::array<std::string_view, kFamiglieSF> ParoleFamiglieSF;

// Lower-case words of a-z and 0-9, each with one blank before and after (" piano forte ");
// a joined PianoForte splits at its capital, any other byte separates words.
std::string NormalizzaNomeSF(std::string_view testo);

// The keyword begins a word of the normalised text; one of up to three characters must be
// the whole word.
bool ContieneParolaChiave(const std::string& testo, const std::string& parola);

// A keyswitch, modulation-wheel or crossfade word occurs in the normalised text.
bool NomeConKeyswitch(const std::string& testo);

// The score of a file for a family from its normalised name (without extension) and folder
// below the searched one: a name hit weighs three times a folder hit; 0 when no keyword of
// positive weight matches.
int32_t PunteggioNomeFamiglia(int32_t famiglia, const std::string& nome, const std::string& cartella, bool sfz);
