// The timing reader of the cut passes: tracks, tempo map and the seconds of its ticks.
#include <cstddef>
#include <cstdint>

#include "analysis/midi_taglio_tempi.h"
#include "file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    midi_taglio::TFileTempi file;
    if (!midi_taglio::LeggiFileTempi(FileFuzz(dati, dimensione, ".mid"), file)) return 0;
    const TSecondiTempo segmenti = midi_taglio::SecondiTempi(file.Tempi, file.Divisione);
    SecondiAlTick(segmenti, file.UltimoTick);
    midi_taglio::TickASecondi(file.Tempi, file.Divisione, file.UltimoTick);
    return 0;
}
