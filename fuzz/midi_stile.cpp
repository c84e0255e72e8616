// The style engine's MIDI reader and writer: the file read as the style passes read it, with
// and without timecode divisions, then written back.
#include <cstddef>
#include <cstdint>

#include "file_fuzz.h"
#include "platform/file_semplici.h"
#include "styles/midi_stile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    const std::string& file = FileFuzz(dati, dimensione, ".mid");
    for (const bool rifiutaTimecode : {true, false}) {
        TMidiStile midi;
        std::string messaggio;
        if (!LeggiMidiStile(file, rifiutaTimecode, midi, messaggio)) continue;
        const std::string uscita = file + ".stile.mid";
        ScriviMidiStile(uscita, midi, messaggio);
        platform::Elimina(uscita);
    }
    return 0;
}
