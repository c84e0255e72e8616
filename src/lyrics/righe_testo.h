#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One timed piece of a subtitle line: a syllable or a word as sung, with the blank that
// follows it.
struct TSillabaRiga {
    int64_t Ms = 0;  // from the start of the song
    std::string Testo;
};

// One subtitle line built from the lyrics of a MIDI file.
struct TRiga {
    int64_t Inizio = 0;  // ms of the first piece (the melody snap may move it)
    int64_t Fine = 0;    // ms of the last piece
    std::string Testo;   // trimmed, single blanks
    std::vector<TSillabaRiga> Pezzi;  // at least one
};
using TRighe = std::vector<TRiga>;
