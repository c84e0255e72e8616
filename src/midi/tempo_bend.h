#pragma once
#include <cstdint>
#include <vector>

#include "midi/evento_midi.h"
#include "midi/mappa_tempo.h"

// Pitch-wheel helpers shared by the passes of the expression corrector (their time helpers
// are those of the tempo map).

inline constexpr uint8_t kTipoBend = 0xE0;
inline constexpr int32_t kCentroBend = 8192;

inline bool EBend(const TEventoMidi& e) { return e.Tipo == kTipoBend; }

// Offset of a pitch-bend event from the centre, -8192..+8191.
inline int32_t ValoreBend(const TEventoMidi& e) { return e.Dato2 * 128 + e.Dato1 - kCentroBend; }

// Writes a raw wheel position 0..16383 (8192 is the centre) into a pitch-bend event.
inline void ScriviValoreBend(TEventoMidi& e, int32_t valore) {
    e.Dato1 = static_cast<uint8_t>(valore & 127);
    e.Dato2 = static_cast<uint8_t>((valore >> 7) & 127);
}

inline void CentraBend(TEventoMidi& e) { ScriviValoreBend(e, kCentroBend); }

// A pitch-bend event at a raw wheel position 0..16383.
inline TEventoMidi EventoBend(int64_t tick, uint8_t canale, int32_t valore, int32_t ordine = 0) {
    TEventoMidi e = EventoCanale(tick, kTipoBend, canale, 0, 0, ordine);
    ScriviValoreBend(e, valore);
    return e;
}

// Pitch-bend range of one channel in semitones, followed through its RPN messages from the
// start of a track.
struct TRangeBend {
    int32_t Semitoni = 2;
    uint8_t Registro101 = 127;  // parameter number MSB last selected
    uint8_t Registro100 = 127;  // parameter number LSB last selected
    // The bass passes also drop the selection when a non-registered parameter is chosen.
    bool AzzeraConNrpn = false;
};

// Takes one event of the channel into account (events of other kinds change nothing). True
// when the event set the range (data entry on the selected range parameter).
bool AggiornaRangeBend(TRangeBend& range, const TEventoMidi& e);

// Sorts the track and sets each key to index x 4, so that an added event with a key one or
// two below an existing one sorts just before it at the same tick.
void RinumeraOrdine(TArrayEventi& traccia);

// The unmarked events in their order followed by the added ones, sorted.
void RicostruisciTraccia(TArrayEventi& traccia, const std::vector<bool>& marcati, TArrayEventi&& aggiunti);
