#include "analysis/midi_taglio.h"
#include "analysis/midi_taglio_percorso.h"

using namespace midi_taglio;

namespace {

// The lowest note at which the count from note 0 up reaches half the notes, rounded up.
int32_t NotaMediana(const std::array<int64_t, 128>& perNota) {
    int64_t totale = 0;
    for (int64_t n : perNota) totale += n;
    if (totale == 0) return -1;
    int64_t cumulato = 0;
    for (int32_t nota = 0; nota < 128; ++nota) {
        cumulato += perNota[static_cast<size_t>(nota)];
        if (cumulato >= (totale + 1) / 2) return nota;
    }
    return -1;
}

}  // namespace

TMedianeNote MedianeDaConteggi(const TConteggiAltezze& conteggi) {
    TMedianeNote mediane{};
    for (size_t c = 0; c < 16; ++c) mediane[c] = NotaMediana(conteggi[c]);
    return mediane;
}

bool MedianeNoteCanaliMidi(const std::string& nomeFile, TMedianeNote& mediane) {
    mediane.fill(-1);
    try {
        // The notes are counted as the walk meets them: keeping every event of a long song
        // only to count its note-ons costs more than the counting.
        TConteggiAltezze conteggi{};
        const auto conta = [&conteggi](int64_t, uint8_t stato, std::span<const uint8_t> corpo) {
            if (percorso::NotaAccesa(stato, corpo)) ++conteggi[CanaleStato(stato)][corpo[0] & 0x7F];
        };
        uint16_t formato = 0, divisione = 0;
        const int32_t tracce = percorso::PercorriFile(
            nomeFile, formato, divisione, [&conta](std::span<const uint8_t> dati, size_t inizio, size_t fine) {
                return percorso::PercorriTraccia(dati, inizio, fine, conta);
            });
        if (tracce <= 0) return false;
        mediane = MedianeDaConteggi(conteggi);
        return true;
    } catch (...) {
        return false;
    }
}
