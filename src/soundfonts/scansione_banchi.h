#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The walk below a bank folder that the bank searches share. Bank folders are often large
// and sometimes hold links back up the tree, so the walk is bounded: linked folders are not
// entered, it goes no deeper than Profondita levels below the folder and stops after
// MassimoVoci entries. It yields to the UI as it goes; unreadable folders are passed over.
struct TLimitiScansione {
    int32_t Profondita = 16;
    size_t MassimoVoci = 200000;
    size_t MassimoFile = SIZE_MAX;  // the walk ends once this many files are listed
    bool SaltaNascosti = false;     // names starting with "." neither listed nor entered
    size_t PassoCedeUI = 64;        // entries between two UI yields
};

// Full paths of the regular files below the folder whose extension, in lower case, is one of
// the given (".sfz", ".sf2"), in the order the walk meets them, each file once: of the names
// that reach one bank (symbolic or hard links, same device and inode) one is listed, a name
// that is not a symbolic link when the folder holds one.
std::vector<std::string> ElencaFileBanchi(const std::string& cartella, const std::vector<std::string>& estensioni,
                                          const TLimitiScansione& limiti = {});
