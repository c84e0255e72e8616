/*
 * Loads a MIDI file as one event list per track and writes such lists back as a new file. Both
 * readers go through LeggiTracce and fill a local list that reaches the caller only when every
 * track was read, so a failure hands over no partial tracks. One reader checks and returns the
 * division, the other keeps the header bytes. ScriviUscitaProteggi takes its header from the input
 * file, which must therefore still exist when the output is written.
 */
#include "analysis/tracce_proteggi.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <span>

#include "midi/chunk_midi.h"
#include "midi/passo_midi.h"
#include "midi/traccia_midi.h"
#include "platform/file_binario.h"

namespace {

constexpr size_t kLunghezzaIntestazione = 14;

// tracce must already hold numero lists, and dati at least the 14 header bytes, or the unsigned
// dati.size() - pos would wrap.
bool LeggiTracce(std::span<const uint8_t> dati, uint16_t numero, TTracceMidi& tracce) {
    size_t pos = kLunghezzaIntestazione;
    for (uint16_t t = 0; t < numero; ++t) {
        if (dati.size() - pos < 8 || !std::equal(dati.begin() + static_cast<std::ptrdiff_t>(pos),
                                                 dati.begin() + static_cast<std::ptrdiff_t>(pos + 4), "MTrk"))
            return false;
        // A length beyond the file is cut to what is left, so pos never passes dati.size(). With
        // 100 bytes left and a stated length of 500, the track gets 100 - 8 = 92.
        const size_t lunghezza = std::min<size_t>(LeggiBE32(dati, pos + 4), dati.size() - pos - 8);
        if (!LeggiTraccia(dati.subspan(pos + 8, lunghezza), tracce[t])) return false;
        pos += 8 + lunghezza;
    }
    return true;
}

bool RileggiIntestazione(const std::string& nomeFile, std::array<uint8_t, kLunghezzaIntestazione>& testa) {
    std::ifstream f(nomeFile, std::ios::binary);
    f.read(reinterpret_cast<char*>(testa.data()), static_cast<std::streamsize>(testa.size()));
    return f && static_cast<size_t>(f.gcount()) == testa.size();
}

}  // namespace

bool LeggiTracceProteggi(const std::string& nomeFile, TTracceMidi& tracce, int32_t& divisione) {
    divisione = kDivisioneMidiDiRiserva;
    tracce.clear();
    try {
        std::vector<uint8_t> contenuto;
        if (nomeFile.empty() || !platform::LeggiFileBinario(nomeFile, contenuto)) return false;
        const std::span<const uint8_t> dati(contenuto);
        if (!HaIntestazioneMidi(dati) || (dati[12] & 0x80) != 0) return false;
        const uint16_t letta = LeggiBE16(dati, 12);
        if (letta == 0) return false;
        // Set before the tracks are read, so it holds the file's own division even when a track
        // then makes the reading fail.
        divisione = letta;
        TTracceMidi lette(NumeroTracceIntestazione(dati));
        if (!LeggiTracce(dati, NumeroTracceIntestazione(dati), lette)) return false;
        tracce = std::move(lette);
        return true;
    } catch (...) {
        tracce.clear();
        return false;
    }
}

bool LeggiFileTracceProteggi(const std::string& nomeFile, TFileMidiTracce& file) {
    file = TFileMidiTracce{};
    try {
        std::vector<uint8_t> contenuto;
        if (nomeFile.empty() || !platform::LeggiFileBinario(nomeFile, contenuto)) return false;
        const std::span<const uint8_t> dati(contenuto);
        if (!HaIntestazioneMidi(dati)) return false;
        TTracceMidi lette(NumeroTracceIntestazione(dati));
        if (!LeggiTracce(dati, NumeroTracceIntestazione(dati), lette)) return false;
        std::copy_n(contenuto.begin(), kLunghezzaIntestazione, file.Intestazione.begin());
        file.Tracce = std::move(lette);
        return true;
    } catch (...) {
        file = TFileMidiTracce{};
        return false;
    }
}

bool ScriviUscitaProteggi(const std::string& nomeIngresso, const std::string& prefisso, TTracceMidi& tracce,
                          std::string& nomeUscita) {
    nomeUscita.clear();
    std::array<uint8_t, kLunghezzaIntestazione> testa{};
    if (!RileggiIntestazione(nomeIngresso, testa)) return false;
    return EseguiPassoMidi(prefisso, nomeUscita, [&](std::vector<uint8_t>& uscita) {
        // The track count inside these bytes is not adjusted, so tracce has to hold as many lists
        // as the input file declares.
        uscita.assign(testa.begin(), testa.end());
        for (TArrayEventi& traccia : tracce) ScriviChunkTraccia(uscita, traccia);
        return true;
    });
}
