#include "styles/copia_stile.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/file_binario.h"
#include "platform/sostituzione_sicura.h"

bool CopiaFileStile(const std::string& sorgente, const std::string& destinazione, std::string& messaggio) {
    std::vector<uint8_t> contenuto;
    if (!platform::LeggiFileBinario(sorgente, contenuto)) {
        messaggio = "lettura non riuscita: " + sorgente;
        return false;
    }
    std::error_code ec;
    const std::filesystem::path cartella = std::filesystem::path(destinazione).parent_path();
    if (!cartella.empty()) std::filesystem::create_directories(cartella, ec);
    const std::string_view testo(reinterpret_cast<const char*>(contenuto.data()), contenuto.size());
    return platform::SostituisciFileConTesto(destinazione, testo, messaggio);
}
