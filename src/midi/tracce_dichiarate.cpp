#include "midi/tracce_dichiarate.h"

#include <algorithm>
#include <span>

#include "midi/chunk_midi.h"
#include "midi/traccia_midi.h"
#include "platform/cede_ui.h"
#include "platform/file_binario.h"

bool LeggiTracceDichiarate(const std::string& nomeFile, TFileMidiTracce& file, TChunkOltreFine oltreFine) {
    file = TFileMidiTracce{};
    std::vector<uint8_t> contenuto;
    if (nomeFile.empty() || !platform::LeggiFileBinario(nomeFile, contenuto)) return false;
    const std::span<const uint8_t> dati(contenuto);
    if (!HaIntestazioneMidi(dati)) return false;
    std::copy_n(contenuto.begin(), 14, file.Intestazione.begin());
    const uint16_t tracce = NumeroTracceIntestazione(dati);
    file.Tracce.resize(tracce);
    size_t pos = 14;
    for (uint16_t i = 0; i < tracce; ++i) {
        CedeUI();
        if (dati.size() - pos < 8) return false;
        const size_t dichiarata = LeggiBE32(dati, pos + 4);
        const size_t resto = dati.size() - pos - 8;
        if (dichiarata > resto && oltreFine == TChunkOltreFine::cfErrore) return false;
        const size_t lunghezza = std::min(dichiarata, resto);
        LeggiTraccia(dati.subspan(pos + 8, lunghezza), file.Tracce[i]);
        pos += 8 + lunghezza;
    }
    return true;
}

std::vector<uint8_t> ScriviTracceConCede(TFileMidiTracce& file) {
    std::vector<uint8_t> uscita(file.Intestazione.begin(), file.Intestazione.end());
    for (TArrayEventi& traccia : file.Tracce) {
        CedeUI();
        ScriviChunkTraccia(uscita, traccia);
    }
    return uscita;
}

bool ModificaTracce(const std::string& nomeIngresso, TChunkOltreFine oltreFine,
                    const std::function<bool(TFileMidiTracce&)>& modifica, std::vector<uint8_t>& uscita) {
    TFileMidiTracce file;
    if (!LeggiTracceDichiarate(nomeIngresso, file, oltreFine)) return false;
    if (!modifica(file)) return false;
    uscita = ScriviTracceConCede(file);
    return true;
}
