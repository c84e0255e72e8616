#include "analysis/midi_taglio.h"
#include "analysis/midi_taglio_file.h"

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

bool MedianeNoteCanaliMidi(const std::string& nomeFile, TMedianeNote& mediane) {
    mediane.fill(-1);
    try {
        uint16_t formato = 0, divisione = 0;
        TArrTracce tracce;
        if (!LeggiMidiFile(nomeFile, formato, divisione, tracce)) return false;
        std::array<std::array<int64_t, 128>, 16> conteggi{};
        for (const TTraccia& t : tracce) {
            for (const TEvT& e : t.Eventi) {
                if (ENotaOn(e)) ++conteggi[CanaleStato(e.Dati[0])][e.Dati[1] & 0x7F];
            }
        }
        for (size_t c = 0; c < 16; ++c) mediane[c] = NotaMediana(conteggi[c]);
        return true;
    } catch (...) {
        return false;
    }
}
