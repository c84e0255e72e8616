// The renderer's SFZ bank: text, includes (the input may include itself) and regions.
#include <cstddef>
#include <cstdint>

#include "audio/sfz/sfz_banco.h"
#include "file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    TBancoSfz banco;
    TAvvisiSfz avvisi;
    std::string errore;
    CaricaBancoSfz(FileFuzz(dati, dimensione, ".sfz"), banco, avvisi, errore);
    return 0;
}
