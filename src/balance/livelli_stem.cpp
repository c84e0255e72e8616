/*
 * Works on the measured profiles around the rule-Q limiting: it swaps in the fixed drum reference
 * and writes the table of stem levels. Profiles hold one value per 100 ms window and share the
 * index of their stem; a profile list shorter than the stem list is tolerated. Neither function
 * touches the audio.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "balance/limitatore_eq.h"
#include "balance/regole_ruoli.h"
#include "balance/riferimento_sfz.h"
#include "midi/evento_midi.h"
#include "platform/formato_numeri.h"
#include "platform/sostituzione_sicura.h"

void UsaRiferimentoBatteria(const std::vector<std::string>& stem, TProfiliLoudness& profili) {
    if (RiferimentoBatteriaFisso.empty()) return;
    // Goes backwards, so with several drum stems the last one counts; the search ends there even
    // when the window counts differ and nothing is replaced.
    for (size_t i = stem.size(); i-- > 0;) {
        if (CanaleDaStem(stem[i]) != kCanaleBatteria) continue;
        if (i < profili.size() && !profili[i].empty() && profili[i].size() == RiferimentoBatteriaFisso.size()) {
            profili[i] = RiferimentoBatteriaFisso;
        }
        return;
    }
}

void SalvaLivelliStem(const std::string& percorso, const std::vector<std::string>& stem,
                      const TProfiliLoudness& profili) {
    std::string testo = "# Livello mediano di ogni stem dopo Q (dB, finestre da 100 ms, blocchi da 2 s)\nt_sec";
    size_t lunghezza = 0;
    for (size_t i = 0; i < stem.size(); ++i) {
        testo += "\tch" + std::to_string(CanaleDaStem(stem[i]) + 1);
        if (i < profili.size()) lunghezza = std::max(lunghezza, profili[i].size());
    }
    // Twenty windows make a 2 s block: 45 windows give rows at 0.0, 2.0 and 4.0, the last with
    // five windows.
    for (size_t inizio = 0; inizio < lunghezza; inizio += 20) {
        testo += "\n" + platform::FormatFloat("0.0", static_cast<double>(inizio) / 10.0);
        for (size_t i = 0; i < stem.size(); ++i) {
            std::vector<double> valide;
            const size_t fine = std::min(inizio + 19, lunghezza - 1);
            for (size_t w = inizio; i < profili.size() && w <= fine && w < profili[i].size(); ++w) {
                const double v = profili[i][w];
                if (!std::isnan(v) && v > -65.0) valide.push_back(v);
            }
            // Fewer than three audible windows give "--" instead of a median resting on one or two
            // values.
            testo +=
                "\t" + (valide.size() < 3 ? std::string("--") : platform::FormatFloat("0.0", MedianaValori(valide)));
        }
    }
    testo += "\n";
    std::string errore;
    if (!platform::SostituisciFileConTesto(percorso, testo, errore)) throw std::runtime_error(errore);
}
