// The M-Live karaoke lyrics of a track: its events as the track reader gives them, sorted,
// then the syllables, title and artist.
#include <cstddef>
#include <cstdint>
#include <span>

#include "lyrics/mlive.h"
#include "midi/traccia_midi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    TArrayEventi eventi;
    LeggiTraccia(std::span<const uint8_t>(dati, dimensione), eventi);
    OrdinaEventi(eventi);
    TSillabeMLive sillabe;
    std::string titolo, artista;
    EstraiTestiMLive(eventi, sillabe, titolo, artista);
    return 0;
}
