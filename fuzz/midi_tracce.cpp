// The track-by-track MIDI readers, lenient and strict, of the passes and of the correction
// passes that need every declared track; what they read is written back.
#include <cstddef>
#include <cstdint>

#include "file_fuzz.h"
#include "midi/passo_midi.h"
#include "midi/tracce_dichiarate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    const std::string& file = FileFuzz(dati, dimensione, ".mid");
    for (const TChunkOltreFine modo : {TChunkOltreFine::cfTaglia, TChunkOltreFine::cfErrore}) {
        TFileMidiTracce tracce;
        if (LeggiFileMidiTracce(file, tracce, modo)) ScriviFileMidiTracce(tracce);
        TFileMidiTracce dichiarate;
        LeggiTracceDichiarate(file, dichiarate, modo);
    }
    return 0;
}
