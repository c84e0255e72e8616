#include "file_fuzz.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

std::string Cartella() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    const std::filesystem::path cartella = base / ("tobrisa_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(cartella);
    return cartella.string();
}

// The folder goes when the process ends normally; a crash leaves it for the post-mortem.
struct TCartellaFuzz {
    std::string Percorso = Cartella();
    ~TCartellaFuzz() {
        std::error_code ec;
        std::filesystem::remove_all(Percorso, ec);
    }
};

}  // namespace

const std::string& CartellaFuzz() {
    static TCartellaFuzz cartella;
    return cartella.Percorso;
}

void ScriviFileFuzz(const std::string& percorso, const uint8_t* dati, size_t dimensione) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(percorso).parent_path(), ec);
    std::ofstream f(percorso, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(dati), static_cast<std::streamsize>(dimensione));
    f.close();
    if (!f) std::abort();  // a fuzz run that cannot write its file tests nothing
}

const std::string& FileFuzz(const uint8_t* dati, size_t dimensione, const std::string& estensione) {
    static std::map<std::string, std::string> percorsi;
    auto [it, nuovo] = percorsi.try_emplace(estensione);
    if (nuovo) it->second = CartellaFuzz() + "/input" + estensione;
    ScriviFileFuzz(it->second, dati, dimensione);
    return it->second;
}
