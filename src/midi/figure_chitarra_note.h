#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "midi/evento_midi.h"
#include "midi/tempo_bend.h"

// Notes of one channel as the guitar figure, chord and slide passes (and the bass and wind
// passes) look at them.


inline constexpr size_t kNessunEvento = static_cast<size_t>(-1);

struct TNotaCanale {
    size_t IndiceOn = 0;
    size_t IndiceOff = kNessunEvento;  // none while the note is open
    int64_t Inizio = 0;
    int64_t Fine = 0;  // the onset while the note is open
    uint8_t Numero = 0;
    bool Chiusa() const { return IndiceOff != kNessunEvento; }
};

using TNoteCanale = std::vector<TNotaCanale>;

// The channel's notes in note-on order, open ones included. A note-off closes the most recent
// open note of its number; an earlier open note of that number stays open.
TNoteCanale NoteCanale(const TArrayEventi& traccia, uint8_t canale);

// The closed notes alone, in the same order.
TNoteCanale NoteChiuse(const TNoteCanale& note);

// How far apart in ticks two events can lie and still be at most ms apart at the fastest
// tempo of the song: searches for neighbours within a time scan only this far.
int64_t TickEntroMs(const TMappaTempo& mappa, int32_t divisione, double ms);

// Milliseconds between two ticks taken from the earlier to the later (never negative).
inline double MsDistanza(const TMappaTempo& mappa, int32_t divisione, int64_t a, int64_t b) {
    return a <= b ? MsTraTick(mappa, divisione, a, b) : MsTraTick(mappa, divisione, b, a);
}
