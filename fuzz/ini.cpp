// The INI reader: every section and value read back, then the text written again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/file_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    platform::FileIni ini;
    ini.SetText(std::string_view(reinterpret_cast<const char*>(dati), dimensione));
    for (const std::string& sezione : ini.ReadSections()) {
        for (const auto& [chiave, valore] : ini.ReadSectionValues(sezione)) {
            ini.ReadBool(sezione, chiave, false);
            ini.ReadFloat(sezione, chiave, 0.0);
        }
    }
    ini.WriteString("Fuzz", "chiave", "valore");
    ini.Text();
    return 0;
}
