// The lenient peak reader that tells silent renders from sounding ones.
#include <cstddef>
#include <cstdint>

#include "audio/picchi_wav.h"
#include "file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    MisuraPiccoWav(FileFuzz(dati, dimensione, ".wav"));
    return 0;
}
