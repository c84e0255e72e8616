/*
 * Turns what a song's channels contain into a doubling plan and supplies the edits that apply it.
 * FattiCanaliRaddoppio scans the tracks, PianoRaddoppio derives detune, level and pans from the
 * result, RiscriviControllo adapts the volume and pan events already present, and
 * AggiungiImpostazione appends starting values at tick 0. Those carry negative order keys, below
 * the keys from 0 up that RinumeraOrdini hands out, so order follows tick and key rather than
 * position in the vector.
 */
#include "analysis/raddoppio_eventi.h"

#include <algorithm>
#include <cstdlib>

#include "analysis/raddoppio.h"
#include "analysis/stato_raddoppio.h"
#include "platform/arrotonda.h"
#include "platform/cede_ui.h"

namespace {

constexpr int32_t kPanCentro = 64;
// Compared strictly, so first pans 53 to 75 count as centred, while 52 and 76 keep their own
// place.
constexpr int32_t kToleranzaCentro = 12;

// A controller of the settings written at tick 0.
TEventoMidi ControlloImpostazione(uint8_t canale, uint8_t numero, int32_t valore, int32_t ordine) {
    return EventoControllo(0, canale, numero, static_cast<uint8_t>(valore), ordine);
}

}  // namespace


TFattiCanaliRaddoppio FattiCanaliRaddoppio(const TTracceMidi& tracce) {
    TFattiCanaliRaddoppio f;
    f.PrimoPan.fill(kPanCentro);
    std::array<int64_t, 16> tickProgramma, tickPan;
    tickProgramma.fill(-1);
    tickPan.fill(-1);
    for (const TArrayEventi& traccia : tracce)
        for (const TEventoMidi& e : traccia) {
            CedeUI();
            if (!e.EMessaggioCanale()) continue;
            const uint8_t c = e.Canale;
            f.Usato[c] = true;
            if (e.ENotaOn()) f.HaNote[c] = true;
            // Tracks are scanned one after another, so the lowest tick decides, not the first
            // event met; on equal ticks the earlier track wins.
            if (e.Tipo == 0xC0 && (tickProgramma[c] < 0 || e.Tick < tickProgramma[c])) {
                tickProgramma[c] = e.Tick;
                f.PrimoProgramma[c] = e.Dato1;
            }
            if (e.EControllo(10) && (tickPan[c] < 0 || e.Tick < tickPan[c])) {
                tickPan[c] = e.Tick;
                f.PrimoPan[c] = e.Dato2;
            }
        }
    return f;
}

TPianoRaddoppio PianoRaddoppio(int32_t canale, int32_t programma, int32_t primoPan) {
    TPianoRaddoppio p;
    int32_t stonatura = 0, gruppo = 0;
    RaddoppioSpec(programma, stonatura, p.LivelloOmbra, gruppo);
    const bool pari = canale % 2 == 0;
    // Parity sets sign and side together: with a detune of 8, channel 2 gets a shadow at +8 on pan
    // 92, channel 3 one at -8 on pan 36.
    p.Stonatura = pari ? stonatura : -stonatura;
    p.AlCentro = std::abs(primoPan - kPanCentro) < kToleranzaCentro;
    p.PanPrincipale = pari ? 36 : 92;
    p.PanOmbra = pari ? 92 : 36;
    return p;
}

bool ProgrammaEscluso(int32_t programma) {
    return (programma >= 48 && programma <= 54) || (programma >= 61 && programma <= 63) ||
           (programma >= 88 && programma <= 95);
}

bool RuoloConsenteRaddoppio(int32_t canale) {
    return StatoRaddoppio.HookConsentiRaddoppio != nullptr && StatoRaddoppio.HookConsentiRaddoppio(canale);
}

void RiscriviControllo(TEventoMidi& e, int32_t percento, bool alCentro, int32_t pan, bool specchio) {
    if (e.Tipo != 0xB0) return;
    // A volume of 0 is left alone so a muted passage stays silent; other values round and never
    // drop below 1. At 84 percent, 100 becomes 84 and 127 becomes 107.
    if (e.Dato1 == 7 && e.Dato2 > 0) {
        e.Dato2 = static_cast<uint8_t>(std::clamp((e.Dato2 * percento + 50) / 100, 1, 127));
    } else if (e.Dato1 == 10) {
        if (alCentro)
            e.Dato2 = static_cast<uint8_t>(std::clamp(pan, 0, 127));
        else if (specchio)
            e.Dato2 = static_cast<uint8_t>(127 - std::min<int32_t>(e.Dato2, 127));
    }
}

void AggiungiImpostazione(TArrayEventi& traccia, uint8_t canale, int32_t stonatura, int32_t volume, bool alCentro,
                          int32_t pan) {
    if (stonatura != 0) {
        // Registered parameter 1 (channel fine tuning), 8192 = in tune, 8192 steps per semitone.
        const auto valore =
            static_cast<int32_t>(std::clamp<int64_t>(platform::Arrotonda(stonatura * 81.92) + 8192, 0, 16383));
        // The parameter is selected first, then the 14-bit value follows in two halves: 10 cents
        // give 9011, sent as 70 and 51. Selecting 127/127 last keeps later data entry from
        // changing the tuning.
        traccia.push_back(ControlloImpostazione(canale, 101, 0, -9));
        traccia.push_back(ControlloImpostazione(canale, 100, 1, -8));
        traccia.push_back(ControlloImpostazione(canale, 6, valore >> 7, -7));
        traccia.push_back(ControlloImpostazione(canale, 38, valore & 127, -6));
        traccia.push_back(ControlloImpostazione(canale, 101, 127, -5));
        traccia.push_back(ControlloImpostazione(canale, 100, 127, -4));
    }
    // Covers a channel that sets no volume of its own at the start.
    traccia.push_back(ControlloImpostazione(canale, 7, std::clamp(volume, 1, 127), -3));
    if (alCentro) traccia.push_back(ControlloImpostazione(canale, 10, std::clamp(pan, 0, 127), -2));
}

void RinumeraOrdini(TArrayEventi& traccia) {
    for (size_t i = 0; i < traccia.size(); ++i) traccia[i].Ordine = static_cast<int32_t>(4 * i);
}

bool ScriviRaddoppio(const std::string& prefisso, TFileMidiTracce& file, std::string& nomeUscita) {
    nomeUscita.clear();
    return EseguiPassoMidi(prefisso, nomeUscita, [&file](std::vector<uint8_t>& uscita) {
        uscita = ScriviFileMidiTracce(file);
        return true;
    });
}
