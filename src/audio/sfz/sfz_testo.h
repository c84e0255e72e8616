#pragma once
#include <string>
#include <vector>

#include "audio/sfz/sfz_avvisi.h"

// The text layer of an SFZ bank: comments, "#define", "#include", the headers <control>
// <global> <master> <group> <region> and the opcodes each region inherits.

struct TOpcodeSfz {
    std::string Nome;
    std::string Valore;
};

struct TRegioneTestoSfz {
    // The opcodes of <global>, <master>, <group>, then the region's own: a later one of the
    // same name wins.
    std::vector<TOpcodeSfz> Opcode;
    std::string CartellaPredefinita;  // default_path in force where the region was written
};

struct TTestoSfz {
    std::vector<TRegioneTestoSfz> Regioni;
};

// Includes nest at most this deep and a bank reads at most kMassimoInclusioni of them, so
// that a file including itself or a fan of includes ends.
constexpr int kProfonditaInclusioni = 16;
constexpr int kMassimoInclusioni = 1000;

// Reads the bank and its includes ("#include" paths are relative to the including file).
// False, with `errore`, when the main file cannot be read or is not text; everything else
// that is wrong (an unknown header, stray text, a missing include) is a warning.
bool LeggiTestoSfz(const std::string& percorso, TTestoSfz& testo, TAvvisiSfz& avvisi, std::string& errore);
