#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Bytes an unprivileged writer may still put in the file system that holds the path (a
// file's or a folder's). False when the file system cannot be asked.
bool SpazioLiberoByte(const std::string& percorso, uint64_t& byte);

}  // namespace platform
