/*
 * Rewrites the drum channel of a working file: its program changes become the wanted kit and, when
 * the drums are to stay dry, its reverb sends become 0. Events are also added at tick 0, so that
 * the values hold before the song sets its own. The result goes to a new file, and nomeLavoro is
 * changed to name it.
 */
#include <filesystem>
#include <system_error>

#include "analysis/midi_protetto.h"
#include "analysis/stato_proteggi_canto.h"
#include "analysis/tracce_proteggi.h"
#include "midi/evento_midi.h"
#include "platform/cede_ui.h"

namespace {

constexpr uint8_t kMandataRiverbero = 91;

// Ahead of the song's own events at tick 0.
constexpr int32_t kOrdineBatteria = -1;

}  // namespace

bool ApplicaKitBatteriaSuTemp(std::string& nomeLavoro, int32_t kit) {
    const bool asciutta = StatoProteggiCanto().BatteriaSenzaRiverbero;
    std::error_code errore;
    // A negative kit leaves the programs alone, and then there is work only for the reverb.
    if (kit > 127 || (kit < 0 && !asciutta) || !std::filesystem::exists(nomeLavoro, errore)) return false;
    TTracceMidi tracce;
    int32_t divisione = 0;
    if (!LeggiTracceProteggi(nomeLavoro, tracce, divisione)) return false;

    int32_t cambi = 0;
    bool kitAlloZero = false;
    for (TArrayEventi& traccia : tracce)
        for (TEventoMidi& e : traccia) {
            CedeUI();
            if (e.Canale != kCanaleBatteria) continue;
            if (kit >= 0 && e.Tipo == 0xC0) {
                // Also set when the program already matches, because any drum program at tick 0
                // makes the added one needless.
                kitAlloZero = kitAlloZero || e.Tick == 0;
                if (e.Dato1 != kit) {
                    e.Dato1 = static_cast<uint8_t>(kit);
                    ++cambi;
                }
            }
            if (asciutta && e.EControllo(kMandataRiverbero) && e.Dato2 != 0) {
                e.Dato2 = 0;
                ++cambi;
            }
        }
    if (asciutta && !tracce.empty()) {
        tracce.front().push_back(EventoControllo(0, kCanaleBatteria, kMandataRiverbero, 0, kOrdineBatteria));
        ++cambi;
    }
    if (kit >= 0 && !kitAlloZero && !tracce.empty()) {
        tracce.front().push_back(EventoProgramma(0, kCanaleBatteria, static_cast<uint8_t>(kit), kOrdineBatteria));
        ++cambi;
    }
    std::string nuovo;
    if (cambi == 0 || !ScriviUscitaProteggi(nomeLavoro, "zor_kit_", tracce, nuovo)) return false;
    // The old file goes only after the new one is written, so a failed write leaves nomeLavoro
    // naming the old file.
    std::filesystem::remove(nomeLavoro, errore);
    nomeLavoro = nuovo;
    return true;
}
