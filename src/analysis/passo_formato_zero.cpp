/*
 * Checks the paths and header of a single-track pass and writes its result. The header bytes read
 * from the source are reused for the output, which keeps the division.
 */
#include "analysis/passo_formato_zero.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "midi/passo_midi.h"
#include "midi/traccia_midi.h"

namespace fs = std::filesystem;

bool PercorsiPassoUsabili(const std::string& origine, const std::string& destinazione) {
    std::error_code errore;
    // A failed lookup counts as a refusal, so an unclear destination is not written.
    if (destinazione.empty() || fs::exists(destinazione, errore) || errore) return false;
    return fs::exists(origine, errore);
}

bool LeggiIntestazioneMidi(const std::string& nomeFile, std::array<uint8_t, 14>& intestazione) {
    std::ifstream file(nomeFile, std::ios::binary);
    file.read(reinterpret_cast<char*>(intestazione.data()), intestazione.size());
    // The byte count covers a missing file and a short one alike.
    return file.gcount() == static_cast<std::streamsize>(intestazione.size());
}

bool IntestazioneFormatoSemplice(const std::array<uint8_t, 14>& h) {
    const bool lunghezzaSei = h[4] == 0 && h[5] == 0 && h[6] == 0 && h[7] == 6;
    return lunghezzaSei && h[8] == 0 && h[9] <= 1 && (h[12] & 0x80) == 0;
}

bool ScriviFormatoZero(const std::string& destinazione, const std::array<uint8_t, 14>& intestazione, TArrayEventi eventi,
                       int64_t fine) {
    // Merged tracks can each bring an end of track; all go before the single one is appended.
    std::erase_if(eventi, EFineTraccia);
    eventi.push_back(EventoFineTraccia(fine, 0x7FFFFFFF));
    std::vector<uint8_t> file(intestazione.begin(), intestazione.end());
    // Bytes 8-9 are the format and 10-11 the track count, both big-endian.
    file[8] = 0;
    file[9] = 0;
    file[10] = 0;
    file[11] = 1;
    ScriviChunkTraccia(file, eventi);
    return ScriviUscitaPasso(destinazione, file);
}
