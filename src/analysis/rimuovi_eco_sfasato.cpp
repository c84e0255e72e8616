/*
 * Removes or softens the notes of a channel that merely repeat another channel a little later. The
 * main channel, the delay and the mode come from the stored echo detection; a note counts as a
 * repeat when the main channel struck the same pitch one delay earlier, within a tolerance. Events
 * are only marked in the first pass and the kept ones are moved out in a second, so indices stay
 * valid while note-offs are matched to removed note-ons.
 */
#include <algorithm>
#include <array>
#include <vector>

#include "analysis/stato_eco.h"
#include "analysis/brano_fraseggio.h"
#include "analysis/passi_eco.h"
#include "midi/evento_midi.h"
#include "platform/arrotonda.h"

namespace {

constexpr int32_t kModoAttenua = 1;

// The delay of the copy at a tick, in the song's ticks.
int64_t RitardoAlTick(const TStatoEcoSfasato& stato, size_t canale, double scala, int64_t tick) {
    const std::vector<TSezEco>& sezioni = stato.EcoSfasatoSez[canale];
    if (sezioni.empty()) return platform::Arrotonda(static_cast<double>(stato.EcoSfasatoOff[canale]) * scala);
    for (const TSezEco& s : sezioni) {
        // The start belongs to the section and the end does not, so a tick on the border of two
        // adjoining sections takes the later one's delay.
        if (platform::Arrotonda(static_cast<double>(s.Inizio) * scala) <= tick &&
            tick < platform::Arrotonda(static_cast<double>(s.Fine) * scala))
            return platform::Arrotonda(static_cast<double>(s.Ritardo) * scala);
    }
    // Between sections there is no echo; the caller reads 0 as keep the note.
    return 0;
}

// Per note number, the ascending onsets of the main channel.
std::array<std::vector<int64_t>, 128> InizioPerNota(const TArrayEventi& eventi, int32_t canale) {
    std::array<std::vector<int64_t>, 128> inizi;
    for (const TEventoMidi& e : eventi)
        if (e.Canale == canale && e.ENotaOn()) inizi[e.Dato1 & 0x7F].push_back(e.Tick);
    return inizi;
}

bool TraVicini(const std::vector<int64_t>& inizi, int64_t tick, int64_t tolleranza) {
    // The first onset not below the window decides: if it lies beyond the upper edge, so do all
    // later ones.
    const auto primo = std::lower_bound(inizi.begin(), inizi.end(), tick - tolleranza);
    return primo != inizi.end() && *primo <= tick + tolleranza;
}

}  // namespace

bool RimuoviEcoSfasatoMidi(const std::string& origine, const std::string& destinazione, int32_t canale) {
    try {
        if (canale < 0 || canale > 15 || canale == kCanaleBatteria) return false;
        if (!PercorsiPassoUsabili(origine, destinazione)) return false;
        const TStatoEcoSfasato stato = StatoEcoSfasato();
        const auto c = static_cast<size_t>(canale);
        const int32_t principale = stato.EcoSfasatoMain[c];
        if (principale < 0 || principale > 15 || principale == canale) return false;
        // Either a whole-song delay or a list of sections is needed.
        if (stato.EcoSfasatoOff[c] < 1 && stato.EcoSfasatoSez[c].empty()) return false;
        TBranoFraseggio brano;
        if (!LeggiBranoFraseggio(origine, brano)) return false;
        OrdinaBranoFraseggio(brano);

        // Delays were measured in the detection's ticks: found at 480 and applied to a song at
        // 960, a delay of 120 becomes 240.
        const double scala =
            stato.EcoSfasatoPPQ > 0 ? static_cast<double>(brano.Divisione) / stato.EcoSfasatoPPQ : 1.0;
        // 15 ticks at 480 per quarter, 30 at 960, and at least 1 for coarse divisions.
        const int64_t tolleranza = std::max<int64_t>(1, platform::Arrotonda(brano.Divisione * 15.0 / 480.0));
        const std::array<std::vector<int64_t>, 128> originali = InizioPerNota(brano.Eventi, principale);
        const bool attenua = stato.EcoSfasatoModo[c] == kModoAttenua;
        std::array<bool, 128> accesaTolta{};
        std::vector<bool> tolto(brano.Eventi.size(), false);
        bool ripetizioni = false;
        for (size_t i = 0; i < brano.Eventi.size(); ++i) {
            TEventoMidi& e = brano.Eventi[i];
            if (!e.DelCanale(canale)) continue;
            const size_t nota = e.Dato1 & 0x7F;
            if (e.ENotaOn()) {
                // Cleared on each strike, so the note-off of a kept note is not dropped on account
                // of an earlier removed one.
                accesaTolta[nota] = false;
                const int64_t ritardo = RitardoAlTick(stato, c, scala, e.Tick);
                if (ritardo <= 0 || !TraVicini(originali[nota], e.Tick - ritardo, tolleranza)) continue;
                ripetizioni = true;
                // Velocity 100 becomes 35. The minimum of 1 matters because a note-on with
                // velocity 0 acts as a note-off.
                if (attenua)
                    e.Dato2 = static_cast<uint8_t>(std::max<int64_t>(1, platform::Arrotonda(0.35 * e.Dato2)));
                else
                    tolto[i] = accesaTolta[nota] = true;
            } else if (e.ENotaOff()) {
                // A note-off goes only along with its removed note-on; softened notes keep theirs.
                tolto[i] = accesaTolta[nota];
                accesaTolta[nota] = false;
            }
        }
        // With no repeat found nothing is written to the destination.
        if (!ripetizioni) return false;

        TArrayEventi tenuti;
        int64_t fine = 0;
        for (size_t i = 0; i < brano.Eventi.size(); ++i) {
            if (tolto[i]) continue;
            // The end is taken from the kept events, so removed notes at the tail do not count;
            // the tick is read before the event is moved away.
            fine = std::max(fine, brano.Eventi[i].Tick);
            tenuti.push_back(std::move(brano.Eventi[i]));
        }
        return ScriviBranoFraseggio(destinazione, brano, std::move(tenuti), fine);
    } catch (...) {
        return false;
    }
}
