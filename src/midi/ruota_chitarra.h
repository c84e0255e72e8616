#pragma once
// Pieces of the guitar pitch-wheel correction (CorreggiWheelChitarra, declared with the
// corrector's passes) shared by its files.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "midi/tempo_bend.h"

// Never changed at run time: the bent note is re-struck at the bent pitch, at this share of
// the velocity of the note it comes from.
inline constexpr bool kRiarticolaBendAttivo = true;
inline constexpr int32_t kVelocitaRiarticolazione = 55;

// Order key of the notes the correction adds, and of its wheel resets just after them.
inline constexpr int32_t kOrdineNotaWheel = 0x7FFFFFC5;
inline constexpr int32_t kOrdineResetWheel = 0x7FFFFFC6;

// Seconds from the start of the song to the tick (a division of 0 or less counts as 480).
double SecondiDaTick(const TMappaTempo& mappa, int32_t divisione, int64_t tick);

// The "%.2f" of the report lines, with "." whatever the locale.
std::string DueDecimali(double valore);

// Which notes sound at a tick on each channel, counted over event lists in their order: a
// note-on adds one, a note-off takes one away unless none is left. Events count by their
// tick, wherever they stand in the lists.
struct TNoteSuonanti {
    // The events of one channel and note whose ticks do not go back, with the count after
    // each of them as a function of the count before it: max(before + Somma, Minimo).
    struct TTratto {
        std::vector<int64_t> Tick;
        std::vector<int32_t> Somma;
        std::vector<int32_t> Minimo;
    };
    std::array<std::array<std::vector<TTratto>, 128>, 16> Tratti;
};

TNoteSuonanti ContaNoteSuonanti(const std::vector<std::span<const TEventoMidi>>& liste);

// Copies of the note sounding at the tick on the channel.
int32_t SuonanoAlTick(const TNoteSuonanti& suonanti, int canale, int nota, int64_t tick);

// Notes sounding at the tick on channels other than 9 and other than canale, one semitone
// from the pitch class of nota.
int32_t DissonanzeAlTick(const TNoteSuonanti& suonanti, int canale, int64_t tick, int nota);
