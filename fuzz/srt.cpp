// The subtitle readers of the video and of the synced-lyrics panel, and the file reader
// with encoding detection.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "file_fuzz.h"
#include "lyrics/file_srt_lettura.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    const std::string_view testo(reinterpret_cast<const char*>(dati), dimensione);
    LeggiCueSrt(testo);
    LeggiRigheSrtPannello(testo);
    SrtTempoToSecondi(testo);
    double secondi = 0;
    LeggiTempoSrt(testo, secondi);
    CaricaCueSrtDaFile(FileFuzz(dati, dimensione, ".srt"));
    return 0;
}
