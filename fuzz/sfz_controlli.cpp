// The SFZ readings of the bank checks: whether a bank finds its samples, and the text
// steps of the register and tune copies.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_fuzz.h"
#include "platform/righe_testo.h"
#include "soundfonts/controllo_campioni_sfz.h"
#include "soundfonts/registro_sfz_testo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    const std::string& file = FileFuzz(dati, dimensione, ".sfz");
    SfzHaCampioni(file);
    const std::string testo(reinterpret_cast<const char*>(dati), dimensione);
    int32_t regioni = 0;
    SpostaRegioniSfz(testo, false, 3, regioni);
    SpostaRegioniSfz(testo, true, -50, regioni);
    try {
        RiscriviCampioniSfz(platform::RigheLf(std::vector<uint8_t>(dati, dati + dimensione)),
                            std::filesystem::path(file).parent_path().string());
    } catch (const std::runtime_error&) {
    }
    return 0;
}
