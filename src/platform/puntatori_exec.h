#pragma once
#include <string>
#include <vector>

namespace platform {

// The argv or envp an exec call takes: a pointer to each text, then a null. The texts must
// outlive the pointers.
inline std::vector<char*> Puntatori(std::vector<std::string>& testi) {
    std::vector<char*> puntatori;
    puntatori.reserve(testi.size() + 1);
    for (std::string& testo : testi) puntatori.push_back(testo.data());
    puntatori.push_back(nullptr);
    return puntatori;
}

}  // namespace platform
