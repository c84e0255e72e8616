/*
 * Applies per-channel gains and transpositions to the tracks of a MIDI file. The public functions
 * turn their arguments into one TCanaleGriglia per channel and stop early if nothing would change.
 * RilevaVolumi then collects the volumes and first notes, Normalizza lowers the factors if the
 * peak would pass 127, ApplicaCanali rewrites the events, and AggiungiVolumiIniziali adds a volume
 * where a channel plays before setting one. The steps share the channel array and depend on this
 * order.
 */
#include "midi/guadagni_griglia.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "midi/nome_temp_casuale.h"
#include "midi/passo_midi.h"
#include "midi/tracce_dichiarate.h"
#include "platform/arrotonda.h"
#include "platform/cede_ui.h"

namespace {

// The largest value, so the first real tick always wins a minimum or a less-than test.
constexpr int64_t kNessunTick = std::numeric_limits<int64_t>::max();
// The volume a player assumes before any controller 7.
constexpr int kVolumeSottinteso = 100;
constexpr double kTolleranzaFattore = 0.005;

struct TCanaleGriglia {
    double Fattore = 1.0;
    int32_t Semitoni = 0;
    // Stays -1 while no controller 7 has been seen.
    int MassimoVolume = -1;
    int64_t TickPrimoVolume = kNessunTick;
    int64_t TickPrimaNota = kNessunTick;
    size_t TracciaPrimaNota = 0;

    bool HaNote() const { return TickPrimaNota != kNessunTick; }
    bool Scala() const { return std::abs(Fattore - 1.0) > kTolleranzaFattore; }
    // No controller 7 sets the volume before the first note.
    bool VolumeSottinteso() const { return TickPrimoVolume == kNessunTick || TickPrimaNota < TickPrimoVolume; }
};

using TCanaliGriglia = std::array<TCanaleGriglia, 16>;


bool Volume(const TEventoMidi& e) { return e.EControllo(7); }

// Strictly less, so when two tracks start a channel at the same tick the earlier track is kept.
void RicordaPrimaNota(TCanaleGriglia& c, const TEventoMidi& e, size_t traccia) {
    if (e.Tick < c.TickPrimaNota) {
        c.TickPrimaNota = e.Tick;
        c.TracciaPrimaNota = traccia;
    }
}

void RilevaVolumi(const TFileMidiTracce& file, TCanaliGriglia& canali) {
    for (size_t t = 0; t < file.Tracce.size(); ++t) {
        for (const TEventoMidi& e : file.Tracce[t]) {
            CedeUI();
            if (!e.EMessaggioCanale()) continue;
            TCanaleGriglia& c = canali[e.Canale & 0x0F];
            if (Volume(e)) {
                c.MassimoVolume = std::max<int>(c.MassimoVolume, e.Dato2);
                c.TickPrimoVolume = std::min(c.TickPrimoVolume, e.Tick);
            } else if (e.ENotaOn()) {
                RicordaPrimaNota(c, e, t);
            }
        }
    }
}

// Scales every channel with notes so that the loudest lands at 127 at most.
void Normalizza(TCanaliGriglia& canali) {
    double picco = 0.0;
    for (const TCanaleGriglia& c : canali) {
        if (!c.HaNote()) continue;
        // A channel that plays before its first controller 7 sounds at the implied 100, so that
        // level counts towards the peak even if the written volumes are lower.
        const int massimo = c.VolumeSottinteso() ? std::max(c.MassimoVolume, kVolumeSottinteso) : c.MassimoVolume;
        picco = std::max(picco, massimo * c.Fattore);
    }
    if (picco <= 127.0) return;
    for (TCanaleGriglia& c : canali) {
        // One common ratio keeps the balance between channels. Volumes of 100 with factors 2 and 1
        // peak at 200, so the factors become 1.27 and 0.635; channels without a gain of their own
        // are lowered too.
        if (c.HaNote()) c.Fattore = c.Fattore * 127.0 / picco;
    }
}

// The lower limit of 1 keeps a quiet channel from being rounded down to silence.
uint8_t VolumeScalato(double valore, double fattore) {
    return static_cast<uint8_t>(std::clamp<int64_t>(platform::Arrotonda(valore * fattore), 1, 127));
}

// Second sweep: scales volumes and moves notes; the first-event ticks are taken again as the
// events are met.
bool ApplicaCanali(TFileMidiTracce& file, TCanaliGriglia& canali, int32_t& noteScartate) {
    for (TCanaleGriglia& c : canali) {
        c.TickPrimoVolume = kNessunTick;
        c.TickPrimaNota = kNessunTick;
    }
    bool cambiato = false;
    for (size_t t = 0; t < file.Tracce.size(); ++t) {
        TArrayEventi& traccia = file.Tracce[t];
        // Notes to drop are only marked here and left out when the track is rebuilt, so the
        // indices stay valid during the loop.
        std::vector<bool> togli(traccia.size(), false);
        for (size_t i = 0; i < traccia.size(); ++i) {
            CedeUI();
            TEventoMidi& e = traccia[i];
            if (!e.EMessaggioCanale()) continue;
            TCanaleGriglia& c = canali[e.Canale & 0x0F];
            if (Volume(e)) {
                c.TickPrimoVolume = std::min(c.TickPrimoVolume, e.Tick);
                // A written 0 is meant as silence and stays 0; VolumeScalato would raise it to 1.
                if (c.Scala() && e.Dato2 != 0) {
                    e.Dato2 = VolumeScalato(e.Dato2, c.Fattore);
                    cambiato = true;
                }
            } else if (e.ENota()) {
                // The first note is recorded before the range test, so a note that is then dropped
                // still fixes the channel's starting tick.
                if (e.ENotaOn()) RicordaPrimaNota(c, e, t);
                if (c.Semitoni == 0) continue;
                const int nota = e.Dato1 + c.Semitoni;
                // Note-on and note-off are shifted and dropped by the same test, so pairs stay
                // matched. Note 120 raised by 12 gives 132 and goes; only its note-on is counted.
                if (nota < 0 || nota > 127) {
                    togli[i] = true;
                    if (e.ENotaOn()) ++noteScartate;
                } else {
                    e.Dato1 = static_cast<uint8_t>(nota);
                }
                cambiato = true;
            }
        }
        TArrayEventi tenuti;
        tenuti.reserve(traccia.size());
        for (size_t i = 0; i < traccia.size(); ++i) {
            if (!togli[i]) tenuti.push_back(std::move(traccia[i]));
        }
        traccia = std::move(tenuti);
    }
    return cambiato;
}

bool AggiungiVolumiIniziali(TFileMidiTracce& file, const TCanaliGriglia& canali) {
    bool cambiato = false;
    for (uint8_t canale = 0; canale < 16; ++canale) {
        const TCanaleGriglia& c = canali[canale];
        // Only channels that are really scaled need an explicit start: with factor 0.5 the implied
        // 100 is written as 50. This runs after ApplicaCanali, which would otherwise scale the new
        // event a second time.
        if (!c.Scala() || !c.HaNote() || !c.VolumeSottinteso()) continue;
        // Ordine -1: before the note at the same tick.
        file.Tracce[c.TracciaPrimaNota].push_back(
            EventoControllo(c.TickPrimaNota, canale, 7, VolumeScalato(kVolumeSottinteso, c.Fattore), -1));
        cambiato = true;
    }
    return cambiato;
}

}  // namespace

bool AdattaCanaliGrigliaSemitoni(const std::string& nomeIngresso, std::span<const double> guadagni,
                                 std::span<const int32_t> semitoni, std::string& nomeUscita, int32_t& noteScartate) {
    noteScartate = 0;
    TCanaliGriglia canali{};
    bool daFare = false;
    for (size_t c = 0; c < canali.size(); ++c) {
        // Gains are power ratios while the volume is scaled as an amplitude: a gain of 4 gives
        // factor 2.
        if (c < guadagni.size() && guadagni[c] > 0) canali[c].Fattore = std::sqrt(guadagni[c]);
        if (c < semitoni.size() && c != kCanaleBatteria) canali[c].Semitoni = std::clamp<int32_t>(semitoni[c], -127, 127);
        daFare = daFare || canali[c].Scala() || canali[c].Semitoni != 0;
    }
    // Leaves before any file is read when all the settings are neutral.
    if (!daFare) return false;
    int32_t scartate = 0;
    const bool fatto = EseguiPassoMidiNomeCasuale("griglia_", nomeUscita, [&](std::vector<uint8_t>& uscita) {
        return ModificaTracce(nomeIngresso, TChunkOltreFine::cfTaglia,
                              [&](TFileMidiTracce& file) {
                                  RilevaVolumi(file, canali);
                                  Normalizza(canali);
                                  const bool cambiato = ApplicaCanali(file, canali, scartate);
                                  // The call stands on the left of the or, so it runs even when
                                  // ApplicaCanali has already reported a change.
                                  return AggiungiVolumiIniziali(file, canali) || cambiato;
                              },
                              uscita);
    });
    // Notes dropped in a pass that failed are not reported.
    noteScartate = fatto ? scartate : 0;
    return fatto;
}

bool AdattaCanaliGriglia(const std::string& nomeIngresso, std::span<const double> guadagni,
                         std::span<const int32_t> ottave, std::string& nomeUscita) {
    std::array<int32_t, 16> semitoni{};
    // Limited before multiplying, so the product cannot overflow; 10 octaves give 120 semitones,
    // inside the limit of 127 applied later.
    for (size_t c = 0; c < semitoni.size() && c < ottave.size(); ++c) semitoni[c] = std::clamp(ottave[c], -10, 10) * 12;
    int32_t scartate = 0;
    return AdattaCanaliGrigliaSemitoni(nomeIngresso, guadagni, semitoni, nomeUscita, scartate);
}
