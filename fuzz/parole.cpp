// The word-timing file (".parole").
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "file_fuzz.h"
#include "lyrics/file_parole.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    LeggiParole(std::string_view(reinterpret_cast<const char*>(dati), dimensione));
    std::vector<TGruppoParole> gruppi;
    LeggiFileParole(FileFuzz(dati, dimensione, ".parole"), gruppi);
    return 0;
}
