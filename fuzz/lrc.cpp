// The LRC line readers, one line of the input at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lyrics/file_lrc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    std::string_view resto(reinterpret_cast<const char*>(dati), dimensione);
    while (!resto.empty()) {
        const size_t a_capo = resto.find('\n');
        const std::string_view riga = resto.substr(0, a_capo);
        int64_t ms = 0;
        double secondi = 0;
        std::string testo;
        LeggiRigaLrcSync(riga, ms, testo);
        LeggiRigaLrcInventa(riga, secondi, testo);
        if (a_capo == std::string_view::npos) break;
        resto.remove_prefix(a_capo + 1);
    }
    return 0;
}
