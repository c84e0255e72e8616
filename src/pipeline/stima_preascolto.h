#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/tempo.h"

// The studio preview's status suffix: the build time still expected and, in red, the
// channels whose grid bank is missing. The expected time is learned per engine: after every
// completed studio preview the build time per second of song is averaged into
// "tobrisa_stima_preascolto.ini" in the data folder ([Preascolto] "MsPerSec_<engine>",
// milliseconds with one decimal), and the next preview multiplies that rate by the song's
// length. GUI thread only.

struct TStatoStimaPreascolto {
    uint64_t StimaTickAvvio = 0;      // ms tick at which the current preview started, 0 none
    double StimaDurataMidiSec = 0.0;  // the current song's length
    int64_t StimaMsPrevisti = 0;      // expected total build time, 0 no estimate
    // The missing grid banks of the current studio preview: "ch<n> (<file name>)" entries
    // joined by ", "; cleared at the start of each studio preview by that job.
    std::string SoundFontMancantiPreascolto;
    bool ColoreStatoSalvato = false;      // the status line's own colour has been saved
    uint32_t ColoreStatoOriginale = 0;    // that colour as 0xRRGGBB
};

// The one state of the preview estimate.
TStatoStimaPreascolto& StatoStimaPreascolto();
// Back to the start of the program (no estimate, no missing banks, no saved colour).
void ReimpostaStatoStimaPreascolto();

// The data folder + "tobrisa_stima_preascolto.ini".
std::string PercorsoStimaPreascolto();

// Arms the estimate at the start of a studio preview on that engine's stored rate.
void AvviaStimaPreascolto(const std::string& percorso, int32_t motore, const std::string& midi,
                          uint64_t tickAvvio);

// Learns from a completed preview that took `msTrascorsi` (songs under 20 s teach nothing).
void SalvaStimaPreascolto(const std::string& percorso, int32_t motore, int64_t msTrascorsi);

// " - ancora circa N s" / " - quasi pronto" (" - about N s left" / " - almost ready" in
// English), N rounded to 5 s from 20 s up; empty without an estimate.
std::string TestoTempoResiduo(uint64_t adesso = platform::TickCountMs());

// The window's status line as the suffix sees it: its font colour, read and set as 0xRRGGBB.
struct TColoreStato {
    std::function<uint32_t()> Leggi;
    std::function<void(uint32_t)> Imposta;
};

// TestoTempoResiduo plus, when banks are missing, the warning with their list; with a status
// line, that line turns red while banks are missing and takes its own colour back otherwise.
// `etichetta` null: no window (no warning).
std::string TestoAvanzamentoPreascolto(const TColoreStato* etichetta, uint64_t adesso = platform::TickCountMs());
