#pragma once
#include <filesystem>
#include <string>
#include <system_error>

namespace platform {

// True when two paths name the same file: the same absolute path once "." and ".." are
// resolved, or one existing file reached through another spelling or a link. A pass that
// creates its output must not be pointed at its own input.
inline bool StessoFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    if (a == b) return true;
    std::error_code ec;
    const fs::path pa = fs::absolute(a, ec).lexically_normal();
    const fs::path pb = fs::absolute(b, ec).lexically_normal();
    if (!ec && pa == pb) return true;
    return fs::equivalent(a, b, ec);
}

}  // namespace platform
