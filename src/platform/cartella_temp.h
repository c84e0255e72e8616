#pragma once
#include <string>

namespace platform {

// The process's private temporary folder, with a trailing '/'. Made on first use under
// $TMPDIR (or /tmp) with mode 0700 and removed with everything in it when the process exits.
// Throws std::runtime_error when it cannot be made.
const std::string& CartellaTemporanea();

// A new folder of its own inside it, named prefisso + six characters no other folder holds,
// with a trailing '/'. Throws std::runtime_error when it cannot be made.
std::string NuovaCartellaTemporanea(const std::string& prefisso);

}  // namespace platform
