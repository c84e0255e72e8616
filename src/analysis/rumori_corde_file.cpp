/*
 * Loads a song with its raw header for the string-noise code and writes an event list back as a
 * single track under that header.
 */
#include "analysis/rumori_corde_file.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <vector>

#include "analysis/passo_formato_zero.h"
#include "midi/chunk_midi.h"
#include "midi/traccia_midi.h"
#include "platform/file_binario.h"

TLetturaRumori LeggiBranoRumori(const std::string& nomeFile, TBranoRumori& brano) {
    brano = TBranoRumori{};
    // The header alone: the events come from the reader below, and the song may be large.
    std::array<uint8_t, 14> testa{};
    if (!LeggiIntestazioneMidi(nomeFile, testa) || !HaIntestazioneMidi(testa) ||
        !LeggiTutteTracceMidi(nomeFile, brano.Divisione, brano.Eventi))
        return TLetturaRumori::lrLettura;
    // Copied before the format checks, so brano is already filled when lrFormato is returned.
    std::copy_n(testa.begin(), brano.Intestazione.size(), brano.Intestazione.begin());
    const uint32_t lunghezza = LeggiBE32(testa, 4);
    const uint16_t formato = LeggiBE16(testa, 8);
    // A set top bit in byte 12 marks a time-code division, which has no ticks per beat.
    if (lunghezza != 6 || (testa[12] & 0x80) != 0 || formato > 1) return TLetturaRumori::lrFormato;
    return TLetturaRumori::lrRiuscita;
}

bool ScriviBranoRumori(const std::string& destinazione, const TBranoRumori& brano, TArrayEventi eventi, int64_t fine) {
    // The largest possible order key keeps the End of Track behind any other event at the same
    // tick.
    eventi.push_back(EventoFineTraccia(fine, std::numeric_limits<int32_t>::max()));
    std::vector<uint8_t> file(brano.Intestazione.begin(), brano.Intestazione.end());
    file[8] = 0;  // format 0
    file[9] = 0;
    file[10] = 0;  // one track
    file[11] = 1;
    ScriviChunkTraccia(file, eventi);
    return platform::ScriviFileBinario(destinazione, file);
}

