// The sample-header readers of the bank checks: a sample's format, and its attack read from
// its header and frames.
#include <cstddef>
#include <cstdint>

#include "file_fuzz.h"
#include "soundfonts/formato_campione.h"
#include "soundfonts/sfz_attacco_corto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    const std::string& file = FileFuzz(dati, dimensione, ".wav");
    TFormatoCampione formato;
    LeggiFormatoCampione(file, formato);
    int64_t inizio = 0;
    MisuraAttaccoCampione(file, inizio);
    return 0;
}
