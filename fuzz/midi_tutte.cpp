// The whole-file MIDI reader: every track merged into one list, then sorted.
#include <cstddef>
#include <cstdint>

#include "file_fuzz.h"
#include "midi/traccia_midi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    uint16_t divisione = 0;
    TArrayEventi lista;
    if (LeggiTutteTracceMidi(FileFuzz(dati, dimensione, ".mid"), divisione, lista)) OrdinaEventi(lista);
    return 0;
}
