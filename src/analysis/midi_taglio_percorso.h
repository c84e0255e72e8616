#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "midi/cammino_traccia.h"
#include "midi/chunk_midi.h"
#include "midi/evento_midi.h"
#include "midi/quantita_vlq.h"
#include "platform/file_binario.h"

// The walk under the raw reader of the timing and cut routines: every event of a file with
// its absolute tick, its status byte and the bytes stored after it. A reader that keeps the
// events and one that keeps only the timing see exactly the same events.

namespace midi_taglio::percorso {

// Quantities of at most 4 bytes: a longer one ends the track.
inline constexpr TRegoleCammino kRegolePercorso{.MassimoByteVLQ = kByteVLQ,
                                                .QuantitaLunga = TQuantitaLunga::qlTermina,
                                                .DatoSenzaStato = TDatoSenzaStatoTraccia::dtTermina};

// visita(tick, stato, corpo) for every event of the track data in [inizio, fine); corpo is
// what follows the status byte (a running status is given as the status). A cut event ends
// the track with the events before it; false only for a data byte with no running status
// to belong to.
template <class Visita>
bool PercorriTraccia(std::span<const uint8_t> dati, size_t inizio, size_t fine, Visita&& visita) {
    TCamminoTraccia cammino(dati.subspan(inizio, fine - inizio), kRegolePercorso);
    TPassoTraccia p;
    while (cammino.Prossimo(p)) visita(p.Tick, p.Stato, p.Corpo);
    return cammino.Fine() != TFineCammino::fcSenzaStato;
}

// A note-on with velocity above 0, from the status and what follows it.
inline bool NotaAccesa(uint8_t stato, std::span<const uint8_t> corpo) {
    return corpo.size() >= 2 && EStatoCanale(stato) && EStatoNotaOn(stato, corpo[1]);
}

// Format 1 and division 480 until the header has been read; then traccia(dati, inizio, fine)
// for every declared track of the file's bytes up to the first chunk that is not "MTrk". -1
// for a header other than "MThd", a zero or time-code division or a track traccia refuses;
// otherwise the number of tracks walked.
template <class Traccia>
int32_t PercorriDati(std::span<const uint8_t> dati, uint16_t& formato, uint16_t& divisione, Traccia&& traccia) {
    formato = 1;
    divisione = 480;
    if (!HaIntestazioneMidi(dati)) return -1;
    formato = LeggiBE16(dati, 8);
    const uint16_t dichiarate = NumeroTracceIntestazione(dati);
    divisione = LeggiBE16(dati, 12);
    if (divisione == 0 || (divisione & 0x8000) != 0) return -1;
    size_t pos = 14;
    int32_t lette = 0;
    for (uint16_t i = 0; i < dichiarate; ++i) {
        if (dati.size() - pos < 8 || LeggiBE32(dati, pos) != 0x4D54726B) break;  // "MTrk"
        const size_t fine = pos + 8 + std::min<size_t>(LeggiBE32(dati, pos + 4), dati.size() - pos - 8);
        if (!traccia(dati, pos + 8, fine)) return -1;
        ++lette;
        pos = fine;
    }
    return lette;
}

// PercorriDati over a file; -1 also for a missing file.
template <class Traccia>
int32_t PercorriFile(const std::string& nomeFile, uint16_t& formato, uint16_t& divisione, Traccia&& traccia) {
    formato = 1;
    divisione = 480;
    std::vector<uint8_t> contenuto;
    if (nomeFile.empty() || !platform::LeggiFileBinario(nomeFile, contenuto)) return -1;
    return PercorriDati(contenuto, formato, divisione, std::forward<Traccia>(traccia));
}

}  // namespace midi_taglio::percorso
