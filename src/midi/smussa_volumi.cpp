/*
 * Softens jumps in channel volume and expression (controllers 7 and 11) by inserting intermediate
 * values, drums left out. SmussaVolumiMidi runs as a file pass over the tracks; SmussaTraccia
 * pairs each controller event with the previous one of its kind and channel, and RiempiSalto fills
 * the gap between them. New events gather in a separate list and join the track after the scan.
 */
#include <array>
#include <cstdlib>

#include "midi/chunk_midi.h"
#include "midi/passo_midi.h"
#include "midi/riverbero_volumi.h"
#include "midi/traccia_midi.h"
#include "midi/tracce_dichiarate.h"
#include "platform/arrotonda.h"
#include "platform/cede_ui.h"

namespace {

// Adds the values between two controller events of one kind, at least one step apart.
void RiempiSalto(const TEventoMidi& prima, const TEventoMidi& dopo, int64_t divisione, TArrayEventi& nuovi) {
    const int64_t dt = dopo.Tick - prima.Tick;
    const int dv = int{dopo.Dato2} - int{prima.Dato2};
    // Two events more than three quarter notes apart are taken as separate settings and get no
    // ramp; a change of 1 has no value in between.
    if (dt <= 0 || dt > 3 * divisione || std::abs(dv) <= 1) return;
    const int64_t passo = std::max<int64_t>(1, divisione / 24);
    // Bounded by the distinct values and by the time available. At division 480 the step is 20
    // ticks, so 100 to 110 over 120 ticks gets min(9, 5) = 5 values: 102, 103, 105, 107, 108, each
    // 20 ticks apart.
    const int64_t n = std::min<int64_t>(std::abs(dv) - 1, dt / passo - 1);
    for (int64_t l = 1; l <= n; ++l) {
        TEventoMidi e = prima;
        e.Tick = prima.Tick + (l * dt) / (n + 1);
        const double quota = static_cast<double>(dv) * static_cast<double>(l) / static_cast<double>(n + 1);
        e.Dato2 = static_cast<uint8_t>(prima.Dato2 + platform::Arrotonda(quota));
        // Sorts ahead of events with keys from 0 up at the same tick.
        e.Ordine = -1;
        nuovi.push_back(e);
    }
}

// True when values were inserted.
bool SmussaTraccia(TArrayEventi& traccia, int64_t divisione) {
    // Index of the last event per controller and channel, -1 before the first; a ramp never spans
    // two tracks.
    std::array<std::array<int64_t, 16>, 2> ultimo{};
    for (auto& perTipo : ultimo) perTipo.fill(-1);
    TArrayEventi nuovi;
    for (size_t i = 0; i < traccia.size(); ++i) {
        const TEventoMidi& e = traccia[i];
        if (e.Tipo != 0xB0 || (e.Dato1 != 7 && e.Dato1 != 11) || e.Canale == kCanaleBatteria) continue;
        int64_t& precedente = ultimo[e.Dato1 == 7 ? 0 : 1][e.Canale & 0x0F];
        if (precedente >= 0) RiempiSalto(traccia[static_cast<size_t>(precedente)], e, divisione, nuovi);
        precedente = static_cast<int64_t>(i);
    }
    if (nuovi.empty()) return false;
    // Appending only now keeps the indexes and the reference used in the loop valid.
    traccia.insert(traccia.end(), nuovi.begin(), nuovi.end());
    OrdinaEventi(traccia);
    return true;
}

}  // namespace

bool SmussaVolumiMidi(const std::string& nomeIngresso, std::string& nomeUscita) {
    return EseguiPassoMidi("smooth_", nomeUscita, [&](std::vector<uint8_t>& uscita) {
        return ModificaTracce(nomeIngresso, TChunkOltreFine::cfTaglia,
                              [](TFileMidiTracce& file) {
                                  const uint16_t divisione = LeggiBE16(file.Intestazione, 12);
                                  // A division of 0 or one in SMPTE form (high bit set) gives no
                                  // ticks per quarter note to measure gaps with.
                                  if (divisione == 0 || (divisione & 0x8000) != 0) return false;
                                  bool cambiato = false;
                                  for (TArrayEventi& traccia : file.Tracce) {
                                      CedeUI();
                                      // The call stands left of the || so that it runs for every
                                      // track; the other way round, the first change would skip
                                      // the rest.
                                      cambiato = SmussaTraccia(traccia, divisione) || cambiato;
                                  }
                                  return cambiato;
                              },
                              uscita);
    });
}
