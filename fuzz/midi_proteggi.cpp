// The track readers of the voice-protection passes.
#include <cstddef>
#include <cstdint>

#include "analysis/tracce_proteggi.h"
#include "file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    const std::string& file = FileFuzz(dati, dimensione, ".mid");
    TTracceMidi tracce;
    int32_t divisione = 0;
    LeggiTracceProteggi(file, tracce, divisione);
    TFileMidiTracce intero;
    LeggiFileTracceProteggi(file, intero);
    return 0;
}
