#pragma once
#include <cstdint>
#include <vector>

#include "midi/evento_midi.h"

// Time and pitch-wheel helpers shared by the passes of the expression corrector.

// Every tempo event of a song: ticks ascending (equal ticks in track order) and the
// microseconds per quarter note of each, in two parallel arrays.
struct TMappaTempo {
    std::vector<int64_t> Tick;
    std::vector<int32_t> Microsecondi;
};

inline constexpr int32_t kTempoDiRiserva = 500000;

// Tempo of the last entry at or before the tick; 500000 when none, or when that entry
// holds a value that is not a usable tempo.
int32_t TempoAlTick(const TMappaTempo& mappa, int64_t tick);

// Milliseconds from tick a to tick b at the tempo in force at a (negative when b is
// earlier).
double MsTraTick(const TMappaTempo& mappa, int32_t divisione, int64_t a, int64_t b);

// Ticks that the given milliseconds last at the tempo in force at the tick, rounded to the
// nearest with ties to even.
int64_t TickDaMs(const TMappaTempo& mappa, int32_t divisione, double ms, int64_t tick);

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
