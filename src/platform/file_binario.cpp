#include "platform/file_binario.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace platform {
namespace {

struct ChiudiFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileAperto = std::unique_ptr<std::FILE, ChiudiFile>;

}  // namespace

bool LeggiFileBinario(const std::string& percorso, std::vector<uint8_t>& contenuto) {
    contenuto.clear();
    FileAperto f(std::fopen(percorso.c_str(), "rb"));
    if (!f) return false;
    // The size only spares the regrowing; the file is read to its end whatever it says.
    std::error_code ec;
    const auto dimensione = std::filesystem::file_size(percorso, ec);
    if (!ec) contenuto.reserve(static_cast<size_t>(dimensione));
    uint8_t blocco[65536];
    size_t letti = 0;
    while ((letti = std::fread(blocco, 1, sizeof blocco, f.get())) > 0) {
        contenuto.insert(contenuto.end(), blocco, blocco + letti);
    }
    return std::ferror(f.get()) == 0;
}

bool ScriviFileBinario(const std::string& percorso, const std::vector<uint8_t>& contenuto) {
    bool ok = false;
    {
        FileAperto f(std::fopen(percorso.c_str(), "wb"));
        if (!f) return false;
        ok = contenuto.empty() || std::fwrite(contenuto.data(), 1, contenuto.size(), f.get()) == contenuto.size();
        ok = (std::fflush(f.get()) == 0) && ok;
        std::FILE* grezzo = f.release();
        ok = (std::fclose(grezzo) == 0) && ok;
    }
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(percorso, ec);
    }
    return ok;
}

}  // namespace platform
