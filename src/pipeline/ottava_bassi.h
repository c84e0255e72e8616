#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "analysis/analisi_canali.h"
#include "services/log_diagnosi.h"

// A transposition that pushes a bass line mostly below C2 makes it boom and sound out of
// tune, so the bass channels' grid octave follows the key: raised while too low, lowered
// again once the key allows, and never touched again once the user has set it by hand.

// Per channel 0-15; reset when another song is loaded.
struct TMemoriaOttavaBassi {
    std::array<bool, 16> AlzataAutomatica{};
    std::array<int32_t, 16> UltimaAutomatica{};
    std::array<bool, 16> SceltaAMano{};
    TMemoriaOttavaBassi() { UltimaAutomatica.fill(-99); }
};

using TConteggiNote = std::array<int32_t, 128>;

// True when a total shift of s semitones puts more than half of the channel's note-ons
// below key 36.
bool OttavaTroppoBassa(const TConteggiNote& conteggi, int32_t s);

// The note-ons per key of the song's bass channels (GM programs 32-39, never the drums); the
// other channels' counts stay zero. The file is read once, and only when a bass plays.
std::array<TConteggiNote, 16> ConteggiNoteBassi(const std::string& midi, const TCanaliInfoArray& info);

// The alignment on the grid's octave column for key k (the song's log is opened for midi
// when a hand-set octave must be logged and no log is open). conteggi holds the note-ons per key
// of every channel. Changed cells and hand-set octaves are logged; the lines of the octaves
// that were negative and got raised are appended to messaggio (for the dialog).
void AllineaOttavaBassiGriglia(const std::string& midi, TTestiGriglia& griglia, const TCanaliInfoArray& info,
                               const std::array<TConteggiNote, 16>& conteggi, int32_t k,
                               TMemoriaOttavaBassi& memoria, std::string& messaggio);
