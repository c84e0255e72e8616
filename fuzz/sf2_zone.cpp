// The keys a SoundFont 2 preset covers, melodic and drum bank.
#include <cstddef>
#include <cstdint>

#include "file_fuzz.h"
#include "soundfonts/zone_sf2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    const std::string& file = FileFuzz(dati, dimensione, ".sf2");
    TTastiCoperti tasti{};
    std::string nome;
    for (const int32_t banco : {0, 128}) LeggiZoneSF2(file, banco, 0, tasti, nome);
    return 0;
}
