// The SFZ quality measure and sample list (the input may include itself or name itself as a
// sample, whose header is then probed).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "file_fuzz.h"
#include "soundfonts/qualita_sfz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    const std::string& file = FileFuzz(dati, dimensione, ".sfz");
    MisuraQualitaSfzSenzaCache(file, false);
    MisuraQualitaSfzSenzaCache(file, true);
    std::vector<std::string> campioni;
    CampioniUsatiSfz(file, campioni);
    return 0;
}
