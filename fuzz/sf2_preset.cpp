// The preset-table looks of the channel grid.
#include <cstddef>
#include <cstdint>

#include "soundfonts/sf2_preset.h"
#include "file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    const std::string& file = FileFuzz(dati, dimensione, ".sf2");
    Sf2HaPreset(file, 0, 0);
    Sf2HaPreset(file, 128, 0);
    int32_t banco = 0, programma = 0;
    Sf2PresetUnico(file, banco, programma);
    return 0;
}
