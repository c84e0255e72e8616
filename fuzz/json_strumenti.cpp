// What the transcription and AI helper programs hand back: the transcription JSON (words and
// lines), Notarel's summary JSON and MIDI diagnosis report, and the GPU probe's and the
// split's answer lines.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "ai/dispositivi_ia.h"
#include "ai/inventa_testi.h"
#include "ai/inventa_worker.h"
#include "file_fuzz.h"
#include "transcription/conversione_notarel.h"
#include "transcription/diagnostica_midi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    const std::string& file = FileFuzz(dati, dimensione, ".json");
    const std::string testo(reinterpret_cast<const char*>(dati), dimensione);
    try {
        TParoleT parole;
        CaricaParoleJson(file, parole);
    } catch (const std::exception&) {
    }
    try {
        TRigheTesto righe;
        CaricaRigheJson(file, righe);
    } catch (const std::exception&) {
    }
    try {
        TestoReportDiagnostica(testo);
    } catch (const std::exception&) {
    }
    RiassuntoJsonNotarel(file);
    RispostaGpuDaUscita(testo);
    PartiDaUscita(testo);
    PercentualeDaRiga(testo);
    return 0;
}
