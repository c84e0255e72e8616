#include "lyrics/ripristina_mlive.h"

#include <set>
#include <tuple>

#include "lyrics/mlive.h"
#include "midi/traccia_midi.h"

namespace {

using TChiaveSync = std::tuple<int64_t, uint8_t, uint8_t>;  // tick, controller, value

TChiaveSync Chiave(const TEventoMidi& e) { return {e.Tick, e.Dato1, e.Dato2}; }

}  // namespace

int32_t RipristinaClockMLive(const std::string& nomeMidi, uint16_t divisione, TArrayEventi& eventi) {
    uint16_t divisioneOrigine = 0;
    TArrayEventi origine;
    if (!LeggiTutteTracceMidiOrdinate(nomeMidi, divisioneOrigine, origine)) return 0;
    TSillabeMLive sillabe;
    std::string titolo, artista;
    if (!EstraiTestiMLive(origine, sillabe, titolo, artista)) return 0;
    RiscalaTickEventi(origine, divisioneOrigine, divisione);

    std::set<TChiaveSync> presenti;
    for (const TEventoMidi& e : eventi) {
        if (EControllerSyncMLive(e)) presenti.insert(Chiave(e));
    }
    int32_t inseriti = 0;
    for (const TEventoMidi& e : origine) {
        if (!EControllerSyncMLive(e) || !presenti.insert(Chiave(e)).second) continue;
        eventi.push_back(e);
        ++inseriti;
    }
    OrdinaEventi(eventi);
    return inseriti;
}
