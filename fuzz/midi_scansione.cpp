// The one-pass MIDI scanner, with both ways of taking a data byte before any status; every
// payload it hands on is read through.
#include <cstddef>
#include <cstdint>

#include "analysis/scansione_midi.h"
#include "file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    const std::string& file = FileFuzz(dati, dimensione, ".mid");
    for (const TDatoSenzaStato modo : {TDatoSenzaStato::dsIgnora, TDatoSenzaStato::dsTermina}) {
        volatile uint64_t somma = 0;  // keeps the reads of the payload
        TScansioneMidi s;
        s.DatoSenzaStato = modo;
        s.SuEvento = [&](const TEventoScansione& e) {
            for (const uint8_t b : e.Dati) somma = somma + b;
            somma = somma + static_cast<uint64_t>(e.Tick) + e.Dato1 + e.Dato2;
        };
        ScansionaMidi(file, s);
    }
    return 0;
}
