#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "audio/sfz/sfz_avvisi.h"

// The text layer of an SFZ bank: comments, "#define", "#include", the headers <control>
// <global> <master> <group> <region> and the opcodes each region inherits.

struct TOpcodeSfz {
    std::string Nome;
    std::string Valore;
};

using TListaOpcodeSfz = std::vector<TOpcodeSfz>;

struct TRegioneTestoSfz {
    // The opcodes of the <global>, <master> and <group> in force (shared by every region
    // under them; null for none), then the region's own: a later one of the same name wins.
    std::array<std::shared_ptr<const TListaOpcodeSfz>, 3> Ereditati;
    TListaOpcodeSfz Opcode;
    std::shared_ptr<const std::string> CartellaPredefinita;  // default_path in force where the region was written
};

struct TTestoSfz {
    std::vector<TRegioneTestoSfz> Regioni;
};

// Larger files are not banks: a bank's reader refuses them by their size, before reading, so
// that a stray path cannot fill the memory.
constexpr size_t kDimensioneMassimaFileSfz = size_t{64} << 20;
// Includes of distinct files nest at most this deep (a deeper one is a warning); a file that
// includes itself, directly or through others, is a warning and is read once.
constexpr int kProfonditaInclusioni = 16;
// What one bank may grow to once expanded. A few hundred bytes can include themselves into
// millions of regions, or put thousands of inherited opcodes under thousands of regions;
// past these limits the load ends with an error. The largest real banks stay far below.
constexpr int kMassimoInclusioni = 1000;
constexpr size_t kMassimoTestoSfz = size_t{16} << 20;  // bytes of text, includes together
constexpr size_t kMassimoRegioniSfz = 200'000;
constexpr size_t kMassimoOpcodeSfz = 10'000'000;  // summed over the regions, inherited ones too
constexpr size_t kMassimoByteSfz = size_t{512} << 20;  // their names and values, the same way

// Reads the bank and its includes ("#include" paths are relative to the including file).
// False, with `errore`, when the main file cannot be read or is not text, or the bank is
// over one of the limits above; everything else that is wrong (an unknown header, stray
// text, a missing include) is a warning.
bool LeggiTestoSfz(const std::string& percorso, TTestoSfz& testo, TAvvisiSfz& avvisi, std::string& errore);
