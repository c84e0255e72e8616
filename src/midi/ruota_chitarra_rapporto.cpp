/*
 * Reports where the pitch wheel still lies well off centre, one line per enabled channel other
 * than drums. RapportoWheelChitarra scans the tracks once per channel, reading the events without
 * changing them, and turns the listed ticks into seconds through SecondiDaTick and DueDecimali.
 * The lines are appended to the text already in the report.
 */
#include <cstdlib>
#include <string>

#include "midi/correttore_tipi.h"
#include "midi/mappa_tempo.h"
#include "midi/ruota_chitarra.h"
#include "platform/formato_numeri.h"

// Only report lines ask, a few per song: the map's table is built for each.
double SecondiDaTick(const TMappaTempo& mappa, int32_t divisione, int64_t tick) {
    const TSecondiTempo tempi =
        SecondiTempo(mappa, divisione > 0 ? divisione : 480, TTempoNullo::tnPrecedente, TOrdineDivisioni::odProdotto);
    return SecondiAlTick(tempi, tick);
}

std::string DueDecimali(double valore) { return platform::FormatFloat("0.00", valore); }

void RapportoWheelChitarra(const std::vector<TArrayEventi>& tracce, const TCanaliPasso& canali,
                           const TMappaTempo& mappa, int32_t divisione, std::string& rapporto) {
    for (int c = 0; c < 16; ++c) {
        if (!canali[c] || c == kCanaleBatteria) continue;
        int32_t fuori = 0;
        std::string elenco;
        for (const TArrayEventi& traccia : tracce) {
            for (const TEventoMidi& e : traccia) {
                // An offset of 250 either way still passes as centred; raw position 8443 gives 251
                // and is counted.
                if (!EBend(e) || e.Canale != c || std::abs(ValoreBend(e)) <= 250) continue;
                // The count goes on past 12 while the list stops, which also caps the tempo table
                // builds at 12 per channel.
                if (++fuori <= 12)
                    elenco += " " + DueDecimali(SecondiDaTick(mappa, divisione, e.Tick)) + "s:" +
                              std::to_string(ValoreBend(e));
            }
        }
        const std::string canale = std::to_string(c + 1);
        rapporto += fuori == 0 ? "\n  wheel chitarra fine correzioni ch" + canale + ": nessun bend fuori centro"
                               : "\n  wheel chitarra fine correzioni ch" + canale + ": " + std::to_string(fuori) +
                                     " eventi bend fuori centro (primi 12, secondi:valore su 8192):" + elenco;
    }
}
