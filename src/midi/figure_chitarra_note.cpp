/*
 * Pairs a channel's note-ons with their note-offs in one pass over the track, and turns a time in
 * milliseconds into a tick radius for neighbour searches.
 */
#include "midi/figure_chitarra_note.h"

#include <algorithm>
#include <array>
#include <cmath>

TNoteCanale NoteCanale(const TArrayEventi& traccia, uint8_t canale) {
    TNoteCanale note;
    std::array<std::vector<size_t>, 128> aperte;  // per number, the open notes, most recent last
    for (size_t i = 0; i < traccia.size(); ++i) {
        const TEventoMidi& e = traccia[i];
        if (!e.DelCanale(canale)) continue;
        const uint8_t numero = e.Dato1 & 0x7F;
        if (e.ENotaOn()) {
            // Positions in note are kept, not pointers: the vector may reallocate as later notes
            // are added.
            aperte[numero].push_back(note.size());
            note.push_back({i, kNessunEvento, e.Tick, e.Tick, numero});
        } else if (e.ENotaOff() && !aperte[numero].empty()) {
            TNotaCanale& n = note[aperte[numero].back()];
            aperte[numero].pop_back();
            n.IndiceOff = i;
            n.Fine = e.Tick;
        }
    }
    return note;
}

TNoteCanale NoteChiuse(const TNoteCanale& note) {
    TNoteCanale chiuse;
    std::copy_if(note.begin(), note.end(), std::back_inserter(chiuse), [](const TNotaCanale& n) { return n.Chiusa(); });
    return chiuse;
}

int64_t TickEntroMs(const TMappaTempo& mappa, int32_t divisione, double ms) {
    // Fewer microseconds per quarter mean more ticks per millisecond, so the smallest tempo gives
    // the widest radius. Non-positive entries would break the division and are skipped.
    int32_t piuVeloce = kTempoPredefinito;
    for (const int32_t tempo : mappa.Microsecondi)
        if (tempo > 0) piuVeloce = std::min(piuVeloce, tempo);
    // With 30 ms, 480 ticks per quarter and 400000 microseconds: 30000 * 480 / 400000 = 36, plus 1
    // gives 37.
    return static_cast<int64_t>(std::ceil(ms * 1000.0 * divisione / piuVeloce)) + 1;
}
