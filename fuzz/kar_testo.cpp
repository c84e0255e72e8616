// The lyrics of a MIDI or KAR file to subtitles: syllables, M-Live SysEx texts, the line
// filters and the melody alignment, with and without a guide channel.
#include <cstddef>
#include <cstdint>

#include "file_fuzz.h"
#include "lyrics/crea_srt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    const std::string& file = FileFuzz(dati, dimensione, ".kar");
    for (const int32_t guida : {-1, 3}) {
        int32_t righe = 0;
        std::string messaggio;
        CreaSrtDaMidi(file, file + ".srt", righe, &messaggio, guida);
    }
    return 0;
}
