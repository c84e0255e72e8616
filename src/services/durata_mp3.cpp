/*
 * Runs ffprobe on the file and parses the first line of its output as seconds. Each failing step
 * ends in 0, so a caller cannot tell a failure from audio shorter than one second.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "services/durata_mp3.h"
#include "platform/formato_numeri.h"
#include "platform/processo.h"

namespace {

std::string PrimaRigaPulita(const std::string& testo) {
    std::string riga = testo.substr(0, testo.find('\n'));
    const size_t inizio = riga.find_first_not_of(" \t\r");
    if (inizio == std::string::npos) return {};
    riga = riga.substr(inizio, riga.find_last_not_of(" \t\r") - inizio + 1);
    // A decimal comma becomes a point, so "12,5" is read as 12.5.
    std::replace(riga.begin(), riga.end(), ',', '.');
    return riga;
}

}  // namespace

int32_t LeggiDurataMp3(const std::string& percorso) {
    try {
        std::error_code errore;
        if (percorso.empty() || !std::filesystem::exists(percorso, errore)) return 0;
        const std::string ffprobe = platform::CercaEseguibile("ffprobe");
        if (ffprobe.empty()) return 0;

        platform::OpzioniProcesso opzioni;
        opzioni.erroriUniti = false;  // only the duration line in the output
        // With "file:" and an absolute path, ffprobe cannot take a colon in the name for a
        // protocol or a leading "-" for an option.
        const std::string ingresso = "file:" + std::filesystem::absolute(percorso).string();
        const platform::RisultatoProgramma risultato = platform::EseguiProgramma(
            ffprobe,
            {"-v", "error", "-show_entries", "format=duration", "-of", "default=noprint_wrappers=1:nokey=1", ingresso},
            opzioni);
        if (!risultato.avviato) return 0;

        double secondi = 0.0;
        if (!platform::LeggiReale(PrimaRigaPulita(risultato.uscita), secondi) || !std::isfinite(secondi)) return 0;
        // Converting a double outside the int32_t range is undefined, so the range is tested
        // before the cast; 215.9 then gives 215.
        if (secondi >= 2147483647.0 || secondi <= -2147483648.0) return 0;
        return static_cast<int32_t>(std::trunc(secondi));
    } catch (...) {
        return 0;
    }
}
