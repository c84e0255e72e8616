#pragma once
#include <string>

// What the SRT builder remembers between calls: the title and artist found by the last build
// that got past the leading-line filter, for the title file written after it. GUI thread
// only.
struct TStatoLyricsSrt {
    std::string UltimoTitoloMidi;
    std::string UltimoArtistaMidi;
};

TStatoLyricsSrt& StatoLyricsSrt();
void AzzeraStatoLyricsSrt();
