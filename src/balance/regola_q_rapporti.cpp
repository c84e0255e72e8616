/*
 * Writes the two TSV reports of rule Q from loudness profiles of 100 ms windows; it changes no
 * gain. The phrase report prepares the role map and then measures the phrases that StatoMappaRuoli
 * holds for the channel of a stem. The after-Q check compares profiles from before and after with
 * the ceiling in the same shared state, so the curves must have been computed first. Both hold the
 * state's lock from the first check to the writing of the file, and both collect their rows in
 * memory before anything is written.
 */
#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>

#include "balance/curve_ruoli.h"
#include "balance/regola_q.h"
#include "balance/regola_q_interno.h"
#include "balance/rapporti_ruoli_comuni.h"
#include "midi/evento_midi.h"
#include "platform/unita.h"

namespace {

// The profile must not be empty, or the last index would be -1 and the clamps below would have no
// valid range.
void RigheFrasi(const TProfiloLoudness& profilo, int32_t canale, std::vector<std::string>& righe) {
    const int32_t ultima = static_cast<int32_t>(profilo.size()) - 1;
    for (const TIntervalloFrase& f : StatoMappaRuoli.FrasiRuoli[static_cast<size_t>(canale)]) {
        const int32_t a = std::clamp(static_cast<int32_t>(std::trunc(f.Inizio * 10.0)), 0, ultima);
        // The phrase gets a tail of 0.25 s: one from 2.0 to 3.5 s covers windows 20 to 37. Using a
        // as the lower bound keeps the range from inverting.
        const int32_t b = std::clamp(static_cast<int32_t>(std::trunc((f.Fine + 0.25) * 10.0)), a, ultima);
        TProfiloLoudness valide;
        for (int32_t w = a; w <= b; ++w) {
            if (FinestraValidaQ(profilo[static_cast<size_t>(w)])) valide.push_back(profilo[static_cast<size_t>(w)]);
        }
        if (valide.size() <= 4) continue;
        const double p90 = P90Sostenuto(valide);
        const double mediana = MedianaInviluppo(valide);
        const double d = p90 - mediana;
        // The cut brings the sustained peak down to 110 % of the median, about 0.83 dB above it: a
        // peak 4 dB over the median gives about -3.17, one already within the limit gives 0.
        const double taglio = std::clamp(platform::DbDaGuadagno(1.1) - d, -18.0, 0.0);
        righe.push_back(RigaTab({Decimali(f.Inizio, 1), Decimali(f.Fine + 0.25, 1), std::to_string(canale + 1),
                                std::to_string(valide.size()), Decimali(mediana, 2), Decimali(p90, 2),
                                Decimali(platform::GuadagnoDaDb(d) * 100.0, 1), Decimali(taglio, 2)}));
    }
}

struct TVerificaStem {
    int32_t Attive = 0;
    int32_t SopraPrima = 0;
    int32_t SopraDopo = 0;
    TProfiloLoudness Percentuali;
    double Massimo = 0.0;
};

// The ceiling has one value per ten windows, and its last value serves any windows beyond it. It
// must not be empty, because size() - 1 would wrap around. A level 1 dB above the ceiling gives
// about 112 %.
double Percentuale(double v, size_t w) {
    const std::vector<double>& tetto = StatoMappaRuoli.UltimoTettoPicchi;
    return platform::GuadagnoDaDb(v - tetto[std::min(w / 10, tetto.size() - 1)]) * 100.0;
}

void VerificaStem(const TProfiloLoudness& prima, const TProfiloLoudness& dopo, int32_t canale, std::vector<std::string>& righe) {
    const std::string ch = std::to_string(canale + 1);
    TVerificaStem v;
    bool aperto = false;
    size_t inizio = 0;
    double picco = 0.0;
    // The end is exclusive: a stretch over windows 20 to 24 is written as 2.0 to 2.5 s.
    const auto chiudi = [&](size_t chiusura) {
        righe.push_back(RigaTab({"TRATTO", ch, Decimali(inizio / 10.0, 1), Decimali(chiusura / 10.0, 1), "", "", "", "",
                                Decimali(picco, 0)}));
        aperto = false;
    };
    for (size_t w = 0; w < dopo.size(); ++w) {
        if (w < prima.size() && FinestraValidaQ(prima[w]) && Percentuale(prima[w], w) > 110.5) ++v.SopraPrima;
        const bool valida = FinestraValidaQ(dopo[w]);
        const double pct = valida ? Percentuale(dopo[w], w) : 0.0;
        if (valida) {
            ++v.Attive;
            v.Percentuali.push_back(pct);
            v.Massimo = std::max(v.Massimo, pct);
        }
        if (valida && pct > 112.0) {
            ++v.SopraDopo;
            if (!aperto) {
                aperto = true;
                inizio = w;
                picco = pct;
            }
            picco = std::max(picco, pct);
        } else if (aperto) {
            // An invalid window ends a stretch just as a level back within 112 % does.
            chiudi(w);
        }
    }
    // A stretch that lasts to the final window meets no lower window to close it.
    if (aperto) chiudi(dopo.size());
    if (v.Attive == 0) return;
    // The summary goes in right behind the three heading lines the caller has already put there.
    // Summaries therefore stand above the stretches, in reverse order of the stems.
    righe.insert(righe.begin() + 3, RigaTab({"CANALE", ch, "", "", std::to_string(v.Attive), std::to_string(v.SopraPrima),
                                            std::to_string(v.SopraDopo), Decimali(MedianaInviluppo(v.Percentuali), 0),
                                            Decimali(v.Massimo, 0)}));
}

}  // namespace

void SalvaRapportoPicchiSostenuti(const std::string& percorsoRapporto, const std::string& percorsoMidi,
                                  const std::vector<std::string>& stem, const TProfiliLoudness& profili) {
    try {
        std::lock_guard<std::recursive_mutex> blocco(StatoMappaRuoli.Blocco);
        if (percorsoRapporto.empty() || percorsoMidi.empty() || !PreparaRuoli(percorsoMidi, -1, false)) return;
        std::vector<std::string> righe = {
            "# Misura picchi sostenuti per frase MIDI, senza classificare solista/accompagnamento.",
            "# Il taglio suggerito e statico sull intera frase: nessuna automazione durante la frase.",
            "inizio_sec\tfine_sec\tcanale\tfinestre\tmediana_frase_db\tP90_sostenuto_db\tpicco_vs_mediana_pct\ttaglio_suggerito_db"};
        for (size_t i = 0; i < stem.size() && i < profili.size(); ++i) {
            const int32_t c = CanaleDaStem(stem[i]);
            if (c >= 0 && !profili[i].empty()) RigheFrasi(profili[i], c, righe);
        }
        ScriviRigheRapporto(percorsoRapporto, righe);
    } catch (const std::exception&) {
        // A report that cannot be made is simply missing; the caller looks for the file.
    }
}

void SalvaVerificaPicchiDopo(const std::string& percorsoVerifica, const std::vector<std::string>& stem,
                             const TProfiliLoudness& prima, const TProfiliLoudness& dopo) {
    try {
        std::lock_guard<std::recursive_mutex> blocco(StatoMappaRuoli.Blocco);
        if (percorsoVerifica.empty() || StatoMappaRuoli.UltimoTettoPicchi.empty()) return;
        std::vector<std::string> righe = {
            "# Verifica dopo Q: livello di ogni canale in % d'ampiezza della mediana batteria (100% = batteria). "
            "Tolleranza di misura 112%.",
            "# Righe CANALE = riepilogo; righe TRATTO = intervalli consecutivi ancora sopra il 112% dopo la correzione.",
            "tipo\tcanale\tinizio_sec\tfine_sec\tfinestre_attive\tsopra110_prima\tsopra110_dopo\tmediana_dopo_pct\tmax_dopo_pct"};
        for (size_t i = 0; i < stem.size() && i < prima.size() && i < dopo.size(); ++i) {
            const int32_t c = CanaleDaStem(stem[i]);
            if (c >= 0 && c != kCanaleBatteria) VerificaStem(prima[i], dopo[i], c, righe);
        }
        ScriviRigheRapporto(percorsoVerifica, righe);
    } catch (const std::exception&) {
        // As above: no file is the answer.
    }
}
