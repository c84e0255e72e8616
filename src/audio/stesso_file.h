#pragma once
#include <filesystem>
#include <string>
#include <system_error>

// True when two paths name the same file (also through another spelling or a link): a pass
// that creates its output must not be pointed at its own input.
inline bool StessoFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return a == b || std::filesystem::equivalent(a, b, ec);
}
