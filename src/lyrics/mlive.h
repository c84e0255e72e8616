#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "midi/evento_midi.h"

// A timed syllable of the lyrics of a MIDI file. A text of a single LF marks the end of a
// sung line at that tick.
struct TSillabaMLive {
    int64_t Tick = 0;
    std::string Testo;  // the file's bytes, decoded later
};
using TSillabeMLive = std::vector<TSillabaMLive>;

// M-Live karaoke files keep their lyrics in SysEx text blocks (00 20 24 00, kinds 4-7, one
// text slot each) shown line by line by SysEx commands (kind 8 = next line, 9 = clear) that
// a controller 98 of the same value on channel 1 confirms within 32 ticks, either side; each
// controller 31 on channel 1 then says how many non-blank bytes of the shown line have been
// sung by the end of a syllable.

// The syllables, title ("...") and artist ((...)) of a merged, tick-sorted event list. False,
// with everything returned empty, when fewer than two syllables were sung: the song is not
// an M-Live karaoke file.
bool EstraiTestiMLive(const TArrayEventi& eventi, TSillabeMLive& sillabe, std::string& titolo, std::string& artista);

// Controllers 31, 98, 99 and 100 on channel 1: the sync data of an M-Live file.
bool EControllerSyncMLive(const TEventoMidi& e);
