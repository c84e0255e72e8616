// The WAV header check that sizes ffmpeg's input packets.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/esegui_ffmpeg.h"
#include "file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    std::vector<std::string> argomenti;
    AggiungiIngressoFFmpeg(argomenti, FileFuzz(dati, dimensione, ".wav"));
    return 0;
}
