// The text decoder: encoding detection and conversion of a lyrics file, and the decoding
// of MIDI texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "file_fuzz.h"
#include "lyrics/codifica_testo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    const std::string_view testo(reinterpret_cast<const char*>(dati), dimensione);
    std::string utf8 = TestoUtf8(testo);
    if (!EUtf8Valido(utf8)) std::abort();  // the decoder promises UTF-8
    for (const char* codifica : {"UTF-16", "SHIFT_JIS", "WINDOWS-1251"}) ConvertiInUtf8(testo, codifica, utf8);
    CaricaTestoUtf8(FileFuzz(dati, dimensione, ".txt"), utf8);
    return 0;
}
