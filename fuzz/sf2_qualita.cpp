// The SoundFont reader: the walk, the tables and the measure of every family.
#include <cstddef>
#include <cstdint>

#include "file_fuzz.h"
#include "soundfonts/info_sf2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    TInfoSF2 info;
    if (!info.Carica(FileFuzz(dati, dimensione, ".sf2"))) return 0;
    for (int32_t f = 0; f < kFamiglieSF; ++f) info.Misura(ProgrammiFamigliaSF(f), f == kFamigliaBatteria);
    return 0;
}
