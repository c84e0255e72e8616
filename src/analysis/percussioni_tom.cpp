/*
 * Softens loud tom, splash and conga hits relative to the song's own snare or kick level.
 * LimitaPercussioniTom reads the tracks, derives a limit from the mean that Media gives, lowers
 * the hits in memory and writes a new file only when enough of them changed. Both outputs are
 * emptied first and filled only on success, apart from the name, which the error path clears
 * again.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "analysis/proteggi_canto.h"
#include "analysis/tracce_proteggi.h"
#include "midi/evento_midi.h"
#include "platform/arrotonda.h"
#include "platform/cede_ui.h"

namespace {

constexpr int32_t kColpiRiferimento = 8;
constexpr int32_t kLimiteMinimo = 60;
constexpr int32_t kCambiMinimi = 3;

bool ColpoBatteria(const TEventoMidi& e) { return e.ENotaOn() && e.Canale == kCanaleBatteria; }

// Toms, splash and congas: the hits that jump out of a mix rendered from sample banks.
bool DaLimitare(uint8_t nota) {
    switch (nota) {
        case 41: case 43: case 45: case 47: case 48: case 50: case 55: case 62: case 63: case 64:
            return true;
        default:
            return false;
    }
}

// The mean velocity (integer division) of the hits on the two notes; -1 with fewer than 8.
int32_t Media(const TTracceMidi& tracce, uint8_t a, uint8_t b) {
    int64_t somma = 0, colpi = 0;
    for (const TArrayEventi& traccia : tracce)
        for (const TEventoMidi& e : traccia) {
            CedeUI();
            if (!ColpoBatteria(e) || (e.Dato1 != a && e.Dato1 != b)) continue;
            somma += e.Dato2;
            ++colpi;
        }
    // The count is tested first, so a song without such hits never divides by zero.
    return colpi < kColpiRiferimento ? -1 : static_cast<int32_t>(somma / colpi);
}

}  // namespace

bool LimitaPercussioniTom(const std::string& lavoro, std::string& nuovoNome, std::string& rapporto) {
    nuovoNome.clear();
    rapporto.clear();
    try {
        TTracceMidi tracce;
        int32_t divisione = 0;
        if (!LeggiTracceProteggi(lavoro, tracce, divisione)) return false;
        int32_t riferimento = Media(tracce, 38, 40);  // snares
        // The kicks serve only when there are fewer than 8 snare hits; with too few of both there
        // is no level to compare with and the song is left alone.
        if (riferimento < 0) riferimento = Media(tracce, 35, 36);  // kicks
        if (riferimento < 0) return false;
        // A mean of 100 gives a limit of 85; a mean of 50 would give about 43 and is held at 60.
        const auto limite = std::max<int32_t>(static_cast<int32_t>(platform::Arrotonda(riferimento * 0.85)), kLimiteMinimo);

        int32_t cambiati = 0;
        for (TArrayEventi& traccia : tracce)
            for (TEventoMidi& e : traccia) {
                CedeUI();
                if (!ColpoBatteria(e) || !DaLimitare(e.Dato1) || e.Dato2 <= limite) continue;
                // Keeps a third of the excess, so louder hits still stand out: with limit 85 a hit
                // of 115 becomes 95. The result is never under the limit, so a note-on cannot drop
                // to velocity 0 and turn into a note-off.
                const int32_t nuova = limite + (e.Dato2 - limite) / 3;
                if (nuova >= e.Dato2) continue;
                e.Dato2 = static_cast<uint8_t>(nuova);
                ++cambiati;
            }
        // One or two changed hits are not worth a new file; the changes made in memory are
        // dropped.
        if (cambiati < kCambiMinimi) return false;
        std::string testo = "percussioni: " + std::to_string(cambiati) +
                            " colpi di tom/conga/splash limitati a circa " + std::to_string(limite);
        // The report speaks of hits limited only once the file that limits them exists.
        if (!ScriviUscitaProteggi(lavoro, "olw_perc_", tracce, nuovoNome)) return false;
        rapporto = std::move(testo);
        return true;
    } catch (...) {
        // The name may already be set when an exception arrives; rapporto is filled last and is
        // still empty.
        nuovoNome.clear();
        return false;
    }
}
