#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The text steps of the SFZ register and tune copies.

// The bank's lines with every active "sample=" made an absolute path against the bank's
// folder (the rest of such a line dropped). Throws std::runtime_error with the Italian
// refusal for includes, macros and default_path, a sample with further opcodes or a "$",
// or a sample that does not exist.
std::vector<std::string> RiscriviCampioniSfz(const std::vector<std::string>& righe, const std::string& cartellaSfz);

// The text with every region's transpose= (or tune= with tune set) made its value inherited
// through global, master and group plus the shift, written in place or added right after
// the region's header; headers come out in lower case and regioni gets the count of regions.
// Nothing when a header body cannot be read (the opcode twice, a tune that is no integer); a
// text without regions gives regioni 0.
std::optional<std::string> SpostaRegioniSfz(const std::string& testo, bool tune, int32_t spostamento,
                                            int32_t& regioni);
