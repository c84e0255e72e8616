#pragma once
#include <cstddef>
#include <string>

#include "lyrics/mlive.h"

// The lyrics of a song as timed syllables, in the first of these that it has: Lyric meta
// events, an M-Live karaoke block sequence, Text meta events (KAR header lines beginning
// with "@" left out). A syllable repeating the one before it (same tick, same text) is
// dropped.
struct TTestiMidi {
    TSillabeMLive Sillabe;
    bool MLive = false;  // the M-Live lines are final: no phrase or syllable grouping
    std::string Titolo;  // from the M-Live blocks
    std::string Artista;
};

// No syllable is longer: a longer text event (a broken or hostile file) is cut there, so that
// it cannot make the subtitles many times the size of the song.
inline constexpr size_t kMassimoSillaba = 64 * 1024;

// Reads a merged, tick-sorted event list.
TTestiMidi RaccogliSillabeMidi(const TArrayEventi& eventi);
