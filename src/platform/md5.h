#pragma once
#include <string>
#include <string_view>

namespace platform {

// MD5 digests as 32 lower-case hexadecimal digits.

std::string Md5DiTesto(std::string_view byte);

// The digest of a file's bytes; "" when the file cannot be opened or read.
std::string Md5DiFile(const std::string& percorso);

}  // namespace platform
