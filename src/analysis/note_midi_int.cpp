/*
 * Turns the event scan of a file into a flat note list. The scan callbacks share a table that
 * holds, per channel and pitch, the index in the list of the note still open; a note-on appends an
 * entry and a later event of the same pitch fills in its end.
 */
#include "analysis/note_midi_int.h"

#include <array>

#include "analysis/scansione_midi.h"
#include "midi/chunk_midi.h"

namespace {

constexpr size_t kNessuna = static_cast<size_t>(-1);
constexpr size_t kCapacitaIniziale = 256;

// Index of the open note per channel and pitch, within the current track.
using TNoteAperte = std::array<std::array<size_t, 128>, 16>;

// Works on an index, not a pointer, because the list may reallocate as it grows.
void Chiudi(TNoteMidiIntArray& note, size_t& aperta, int64_t tick) {
    if (aperta == kNessuna) return;
    note[aperta].Fine = tick;
    aperta = kNessuna;
}

}  // namespace

bool CaricaNoteMidiInt(const std::string& nomeFile, TNoteMidiIntArray& note, uint16_t& divisione) {
    note.clear();
    divisione = kDivisioneMidiDiRiserva;
    try {
        TNoteMidiIntArray lette;
        lette.reserve(kCapacitaIniziale);
        TNoteAperte aperte{};
        uint16_t letta = 0;
        TScansioneMidi s;
        s.SuIntestazione = [&](const TIntestazioneScansione& h) { letta = h.Divisione; };
        s.SuTraccia = [&](int32_t) {
            // Must run at every track start: an index left from the previous track would let this
            // track end its notes.
            for (auto& canale : aperte) canale.fill(kNessuna);
        };
        s.SuEvento = [&](const TEventoScansione& e) {
            if (!e.ENotaOn() && !e.ENotaOff()) return;
            const auto canale = static_cast<uint8_t>(e.Canale());
            const auto altezza = static_cast<uint8_t>(e.Dato1 & 0x7F);
            size_t& aperta = aperte[canale][altezza];
            // Closing comes before the note-on test, so note-offs and repeated note-ons share it.
            Chiudi(lette, aperta, e.Tick);
            if (!e.ENotaOn()) return;
            aperta = lette.size();
            lette.push_back({e.Tick, -1, canale, altezza, e.Dato2});
        };
        if (!ScansionaMidi(nomeFile, s)) return false;
        if (letta != 0 && (letta & 0x8000) == 0) divisione = letta;
        lette.shrink_to_fit();
        // Handed over only after a complete scan.
        note = std::move(lette);
        return true;
    } catch (...) {
        note.clear();
        return false;
    }
}
