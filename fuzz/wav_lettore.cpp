// The streaming WAV reader: its header, then every sample.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "audio/wav.h"
#include "file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    try {
        TWav wav(FileFuzz(dati, dimensione, ".wav"));
        TPunteSerie campioni;
        for (int giro = 0; giro < 2; ++giro) {
            while (wav.Leggi(4096, campioni) > 0) {
            }
            wav.Riavvolgi();
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
