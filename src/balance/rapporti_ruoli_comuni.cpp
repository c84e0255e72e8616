/*
 * Turns report rows into text and writes them as one file.
 */
#include "balance/rapporti_ruoli_comuni.h"

#include <cerrno>
#include <system_error>

#include "platform/file_binario.h"

void ScriviRigheRapporto(const std::string& percorso, const std::vector<std::string>& righe) {
    std::string testo;
    for (const std::string& r : righe) testo += r + "\n";
    if (!platform::ScriviFileBinario(percorso, std::vector<uint8_t>(testo.begin(), testo.end()))) {
        // errno may be 0 after a failed write, and code 0 would mean success to whoever catches
        // the exception, so EIO stands in.
        throw std::system_error(errno ? errno : EIO, std::generic_category(), percorso);
    }
}

std::string RigaTab(const std::vector<std::string>& celle) {
    std::string riga;
    for (size_t i = 0; i < celle.size(); ++i) {
        if (i > 0) riga += '\t';
        riga += celle[i];
    }
    return riga;
}
