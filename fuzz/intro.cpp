// The title file (".intro.txt") beside an audio file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "file_fuzz.h"
#include "lyrics/file_intro.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    std::string audio = FileFuzz(dati, dimensione, ".intro.txt");
    audio.replace(audio.size() - 10, 10, ".mp3");  // the reader finds the title file beside it
    std::string riga1, riga2;
    LeggiIntroTxt(audio, riga1, riga2);
    return 0;
}
