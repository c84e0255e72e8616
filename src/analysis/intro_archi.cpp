/*
 * Finds when the guide channel first plays and turns that tick into the strings-intro window. The
 * window is cleared before anything is read, so an early return leaves no intro.
 */
#include "analysis/intro_archi.h"

#include <filesystem>
#include <system_error>

#include "analysis/bilancia_livelli.h"
#include "analysis/canale_guida.h"
#include "analysis/tracce_proteggi.h"
#include "midi/evento_midi.h"
#include "platform/cede_ui.h"

namespace {


// The tick of the guide's first note-on over all tracks; -1 when it plays none.
int64_t PrimaNota(const TTracceMidi& tracce, int32_t guida) {
    int64_t prima = -1;
    for (const TArrayEventi& traccia : tracce)
        for (const TEventoMidi& e : traccia) {
            CedeUI();
            if (e.ENotaOn() && e.Canale == guida && (prima < 0 || e.Tick < prima)) prima = e.Tick;
        }
    return prima;
}

}  // namespace

void ImpostaIntroArchi(const std::string& brano, int32_t guida) {
    ImpostaIntroArchiTick(0, 1);
    std::error_code errore;
    if (brano.empty() || !std::filesystem::exists(brano, errore)) return;
    try {
        // A guida of 4 means channel 3 here; the finder's result is used as it comes.
        const int32_t canale = guida > 0 ? guida - 1 : TrovaCanaleGuida(brano);
        if (canale < 0 || canale > 15 || canale == kCanaleBatteria) return;
        TTracceMidi tracce;
        int32_t divisione = 0;
        if (!LeggiTracceProteggi(brano, tracce, divisione)) return;
        const int64_t prima = PrimaNota(tracce, canale);
        // At 480 ticks per beat the first note must come after tick 3840, and the ramp is 1920. A
        // guide without notes gives -1 and fails the test.
        if (8 * static_cast<int64_t>(divisione) < prima) ImpostaIntroArchiTick(prima, 4 * static_cast<int64_t>(divisione));
    } catch (...) {
        ImpostaIntroArchiTick(0, IntroArchiRampaTick());
    }
}
