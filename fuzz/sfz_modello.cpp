// The bank model of the in-tune SFZ copies: the text with its "#include" (the input may
// include itself) and "#define" expanded, its tokens and its regions.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "file_fuzz.h"
#include "soundfonts/lettura_sfz_banco.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    const std::string& file = FileFuzz(dati, dimensione, ".sfz");
    try {
        TLetturaSfzBanco lettura;
        CaricaTestoSfz(file, std::filesystem::path(file).parent_path().string(), lettura, 0);
        std::string testo;
        for (const std::string& riga : lettura.Righe) testo += riga + "\n";
        TTokArr token;
        TokenizzaSfz(testo, token);
        std::vector<TRegSfz> regioni;
        RegioniSfz(token, lettura, regioni);
        int32_t nota = 0;
        for (const TTokSfz& t : token.Elementi) NotaDaTestoSfz(t.Valore, nota);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
