/*
 * Sets one reverb send level for a whole MIDI file. ApplicaLivello overwrites the existing
 * controller 91 events while noting where each channel first plays, then adds the controller to
 * playing channels that had none. The public function limits the level and runs this as a file
 * pass.
 */
#include <algorithm>
#include <array>
#include <limits>

#include "midi/passo_midi.h"
#include "midi/riverbero_volumi.h"
#include "midi/tracce_dichiarate.h"
#include "platform/cede_ui.h"

namespace {

constexpr uint8_t kControllerRiverbero = 91;

struct TCanaleRiverbero {
    bool HaRiverbero = false;
    bool HaNote = false;
    // Starts at the maximum so that the first note met is always earlier.
    int64_t TickPrimaNota = std::numeric_limits<int64_t>::max();
    size_t TracciaPrimaNota = 0;
};

void ApplicaLivello(TFileMidiTracce& file, uint8_t livello) {
    std::array<TCanaleRiverbero, 16> canali{};
    for (size_t t = 0; t < file.Tracce.size(); ++t) {
        for (TEventoMidi& e : file.Tracce[t]) {
            CedeUI();
            if (!e.EMessaggioCanale()) continue;
            TCanaleRiverbero& c = canali[e.Canale & 0x0F];
            if (e.EControllo(kControllerRiverbero)) {
                e.Dato2 = livello;
                c.HaRiverbero = true;
            } else if (e.ENotaOn()) {
                c.HaNote = true;
                if (e.Tick < c.TickPrimaNota) {
                    c.TickPrimaNota = e.Tick;
                    c.TracciaPrimaNota = t;
                }
            }
        }
    }
    // Needs the complete sweep first: a controller 91 may turn up in a later track than the
    // channel's notes.
    for (uint8_t canale = 0; canale < 16; ++canale) {
        const TCanaleRiverbero& c = canali[canale];
        // Channels without notes get no event, and those already rewritten above need no second
        // one.
        if (!c.HaNote || c.HaRiverbero) continue;
        // Ordine -10: first of everything at tick 0.
        file.Tracce[c.TracciaPrimaNota].push_back(EventoControllo(0, canale, kControllerRiverbero, livello, -10));
    }
}

}  // namespace

bool ApplicaMandataRiverberoMidi(const std::string& nomeIngresso, int32_t livello, std::string& nomeUscita) {
    const auto valore = static_cast<uint8_t>(std::clamp<int32_t>(livello, 0, 127));
    return EseguiPassoMidi("reverb_", nomeUscita, [&](std::vector<uint8_t>& uscita) {
        return ModificaTracce(nomeIngresso, TChunkOltreFine::cfErrore,
                              [&](TFileMidiTracce& file) {
                                  ApplicaLivello(file, valore);
                                  // Reports a change in every case, even when no event was
                                  // touched.
                                  return true;
                              },
                              uscita);
    });
}
