/*
 * Makes one MIDI channel play a given bank and program through the whole file. Existing program
 * changes and bank selects are overwritten in place in every track, and a bank and program pair is
 * added at the first note when no program change has come by then. The entry point checks its
 * arguments, then hands the edit to the shared pass helpers as a callback whose result tells
 * whether anything changed.
 */
#include <algorithm>
#include <limits>

#include "midi/guadagni_griglia.h"
#include "midi/passo_midi.h"
#include "midi/tracce_dichiarate.h"
#include "platform/cede_ui.h"

namespace {

constexpr int64_t kNessunTick = std::numeric_limits<int64_t>::max();

struct TProgrammaForzato {
    uint8_t Canale;
    uint8_t Banco;
    uint8_t Programma;
};

// Replaces a value that differs from the wanted one; true when it did.
bool Imposta(uint8_t& valore, uint8_t voluto) {
    if (valore == voluto) return false;
    valore = voluto;
    return true;
}

bool Forza(TFileMidiTracce& file, const TProgrammaForzato& p) {
    bool cambiato = false;
    int64_t primoProgramma = kNessunTick;
    int64_t primaNota = kNessunTick;
    size_t tracciaPrimaNota = 0;
    for (size_t t = 0; t < file.Tracce.size(); ++t) {
        for (TEventoMidi& e : file.Tracce[t]) {
            CedeUI();
            if (!e.DelCanale(p.Canale)) continue;
            if (e.Tipo == 0xC0) {
                primoProgramma = std::min(primoProgramma, e.Tick);
                // Imposta stands left of the || so that it runs for every event; the other way
                // round, the first change would short-circuit the rest.
                cambiato = Imposta(e.Dato1, p.Programma) || cambiato;
            } else if (e.EControllo(0)) {
                cambiato = Imposta(e.Dato2, p.Banco) || cambiato;
            } else if (e.EControllo(32)) {
                cambiato = Imposta(e.Dato2, 0) || cambiato;
            } else if (e.ENotaOn() && e.Tick < primaNota) {
                primaNota = e.Tick;
                tracciaPrimaNota = t;
            }
        }
    }
    // First note at tick 0 and first program change at 480: the pair goes in at 0. On equal ticks
    // nothing is added.
    if (primaNota != kNessunTick && (primoProgramma == kNessunTick || primaNota < primoProgramma)) {
        TArrayEventi& traccia = file.Tracce[tracciaPrimaNota];
        // A bank select takes effect with the next program change, so the bank is ordered at -2,
        // ahead of the program at -1.
        traccia.push_back(EventoControllo(primaNota, p.Canale, 0, p.Banco, -2));
        traccia.push_back(EventoProgramma(primaNota, p.Canale, p.Programma, -1));
        cambiato = true;
    }
    return cambiato;
}

}  // namespace

bool ForzaProgrammaCanale(const std::string& nomeIngresso, int32_t canale, int32_t banco, int32_t programma,
                          std::string& nomeUscita) {
    if (canale < 0 || canale > 15 || programma < 0 || programma > 127) return false;
    // A bank outside 0..127 falls back to 0, while a bad channel or program has already been
    // refused above.
    const TProgrammaForzato voluto{static_cast<uint8_t>(canale), static_cast<uint8_t>(banco < 0 || banco > 127 ? 0 : banco),
                                   static_cast<uint8_t>(programma)};
    return EseguiPassoMidi("preset_", nomeUscita, [&](std::vector<uint8_t>& uscita) {
        return ModificaTracce(nomeIngresso, TChunkOltreFine::cfTaglia,
                              [&](TFileMidiTracce& file) { return Forza(file, voluto); }, uscita);
    });
}
