/*
 * Limits the peaks of the melodic stems against a ceiling taken from the drums, producing gain
 * curves with one value per 100 ms window that never exceed 0 dB. The drums' median sets the base
 * ceiling, which rises in seconds where drums and channels grow louder together and is lowered
 * during a detected intro. Each stem's excess becomes a raw curve that is then smoothed, with a
 * per-phrase step in between for guitars. The role map state is shared, and the entry point holds
 * its lock throughout.
 */
#include "balance/regola_q.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "balance/curve_ruoli.h"
#include "balance/regola_q_interno.h"
#include "balance/regole_contesto.h"
#include "balance/regole_volume.h"
#include "midi/evento_midi.h"

namespace {

constexpr double kMargine = 0.82785;  // 110 % in amplitude
constexpr double kSottoBatteria = 6.0;
constexpr int32_t kValideMinime = 30;
constexpr double kRialzoMassimo = 6.0;
constexpr double kTaglioMassimo = -30.0;

// Profilo points into the caller's profiles or at a static empty one, so it holds for the whole
// call. Mediana stays unset for the drums, for stems without a channel in 0..15 and for those with
// fewer than 30 valid windows.
struct TStemQ {
    int32_t Canale = -1;
    const TProfiloLoudness* Profilo = nullptr;  // never null: an empty profile for none
    std::optional<double> Mediana;
};

// The median of the valid windows lo..hi of the profile; none below the minimum count.
std::optional<double> MedianaValide(const TProfiloLoudness& p, int32_t lo, int32_t hi, size_t minime, double soglia = -1e300) {
    TProfiloLoudness valori;
    // Both ends are clipped to the profile, so an empty profile or a range past its end yields no
    // median instead of an out-of-bounds read.
    for (int32_t w = std::max(0, lo); w <= std::min(hi, static_cast<int32_t>(p.size()) - 1); ++w) {
        const double v = p[static_cast<size_t>(w)];
        if (FinestraValidaQ(v) && v >= soglia) valori.push_back(v);
    }
    if (valori.empty() || valori.size() < minime) return std::nullopt;
    return MedianaInviluppo(valori);
}

double Sollevamento(const std::vector<TStemQ>& stem, const TProfiloLoudness& batteria,
                    double m, int32_t s) {
    // Second s looks from 5 s before its start to 6 s after: s = 10 covers windows 50..160. Past
    // the end of the drums the range is empty and the ceiling does not rise.
    const int32_t lo = std::max(0, 10 * s - 50);
    const int32_t hi = std::min(static_cast<int32_t>(batteria.size()) - 1, 10 * s + 60);
    const std::optional<double> locale = MedianaValide(batteria, lo, hi, kValideMinime, m - kSottoBatteria);
    if (!locale || *locale - m <= 0.0) return 0.0;
    std::vector<double> differenze;
    for (size_t i = 0; i < stem.size(); ++i) {
        if (!stem[i].Mediana) continue;
        const std::optional<double> qui = MedianaValide(*stem[i].Profilo, lo, hi, kValideMinime);
        if (qui) differenze.push_back(*qui - *stem[i].Mediana);
    }
    if (differenze.size() < 2) return 0.0;
    // Using the lower quartile keeps a rise in just a few of many channels from lifting the
    // ceiling. With differences 0.5, 1, 2 and 4, index 1 picks 1; drums 3 dB over m then give
    // min(3, 1) = 1 dB.
    const size_t quarto = differenze.size() / 4;
    std::nth_element(differenze.begin(), differenze.begin() + static_cast<std::ptrdiff_t>(quarto), differenze.end());
    return std::clamp(std::min(*locale - m, differenze[quarto]), 0.0, kRialzoMassimo);
}

struct TTetto {
    std::vector<double> Valori;
    int32_t Rialzati = 0;
    double RialzoMassimo = 0.0;
};

TTetto Tetto(const std::vector<TStemQ>& stem, const TProfiloLoudness& batteria, double m,
             size_t finestre) {
    TTetto t;
    // The extra value keeps k / 10 in range for each window: 95 windows give 10 values, and the
    // last window, 94, reads index 9.
    std::vector<double> tetto(finestre / 10 + 1);
    for (size_t s = 0; s < tetto.size(); ++s) tetto[s] = m + Sollevamento(stem, batteria, m, static_cast<int32_t>(s));
    for (int passata = 0; passata < 2; ++passata) {
        // Each pass averages from a copy, or values already smoothed would leak into the next
        // ones. A lone rise of 3 dB becomes 1, 1, 1 and then 1/3, 2/3, 1, 2/3, 1/3.
        const std::vector<double> prima = tetto;
        for (size_t s = 0; s < tetto.size(); ++s) {
            const double sinistra = prima[s > 0 ? s - 1 : 0];
            const double destra = prima[std::min(tetto.size() - 1, s + 1)];
            tetto[s] = (sinistra + prima[s] + destra) / 3.0;
        }
    }
    for (double& v : tetto) {
        v = std::max(v, m);
        if (v - m > 0.05) {
            ++t.Rialzati;
            t.RialzoMassimo = std::max(t.RialzoMassimo, v - m);
        }
    }
    t.Valori = std::move(tetto);
    return t;
}

// Looks for two entries: the drums staying no more than 6 dB under m for 5 windows, and five
// melodic stems sounding together for 10. Drums from 120 and stems from 80 give 80, the earlier.
// In a song of 2400 windows that stands, being between 30 and the quarter at 600; outside those
// bounds the result is 0, no intro.
int32_t FineIntro(const std::vector<TStemQ>& stem, const TProfiloLoudness& batteria,
                  double m, size_t finestre) {
    int32_t fine = 0;
    int32_t consecutive = 0;
    for (size_t w = 0; w < batteria.size(); ++w) {
        consecutive = FinestraValidaQ(batteria[w]) && batteria[w] >= m - kSottoBatteria ? consecutive + 1 : 0;
        if (consecutive == 5) {
            fine = static_cast<int32_t>(w) - 4;
            break;
        }
    }
    int32_t sequenza = 0;
    for (size_t w = 0; w < finestre; ++w) {
        int32_t insieme = 0;
        for (size_t i = 0; i < stem.size(); ++i) {
            const bool melodico = stem[i].Canale >= 0 && stem[i].Canale <= 15 && stem[i].Canale != kCanaleBatteria;
            const TProfiloLoudness& p = *stem[i].Profilo;
            insieme += melodico && w < p.size() && FinestraValidaQ(p[w]);
        }
        sequenza = insieme >= 5 ? sequenza + 1 : 0;
        if (sequenza == 10) {
            const int32_t inizio = static_cast<int32_t>(w) - 9;
            if (fine == 0 || inizio < fine) fine = inizio;
            break;
        }
    }
    return fine < 30 || fine > 0.25 * static_cast<double>(finestre) ? 0 : fine;
}

// The gain that brings every valid window under the ceiling (lower in the intro, higher for
// certain solos when rule G is on).
TProfiloLoudness GuadagniFinestre(const TProfiloLoudness& profilo, int32_t canale, const std::vector<double>& tetto,
                                  int32_t intro) {
    const bool g = RegolaVolumeAttiva('G');
    const TRuoliCanale& ruoli = StatoMappaRuoli.MappaRuoli[static_cast<size_t>(canale)];
    TProfiloLoudness curva(profilo.size(), 0.0);
    for (size_t k = 0; k < profilo.size(); ++k) {
        const int32_t w = static_cast<int32_t>(k);
        double extra = 0.0;
        // With intro 100 the ceiling is 4 dB lower up to window 80, 2 dB lower at 90 and 0.2 dB
        // lower at 99, so there is no jump at the entry.
        if (w < intro) extra = w < intro - 20 ? 4.0 : (intro - w) * 4.0 / 20.0;
        const size_t s = k / 10;
        if (w >= intro && g && s < ruoli.size() && ruoli[s].Attivo && ruoli[s].SoloStrumentaleCerto) extra = -4.5;
        if (!FinestraValidaQ(profilo[k])) continue;
        // A ceiling of -20 and a window at -14 give -20 + 0.83 + 14 = -5.17 dB. The upper clamp at
        // 0 keeps quieter windows from being raised; invalid ones were skipped and stay at 0.
        curva[k] = std::clamp(tetto[s] + kMargine - extra - profilo[k], kTaglioMassimo, 0.0);
    }
    return curva;
}

// Look-ahead of 3 windows, then the attack (3 dB per window back) and the release (1.5 dB
// per window forward).
void Inviluppo(TProfiloLoudness& curva) {
    // A lone cut of -9 at window 10 spreads over 7..11, then eases to -6, -3 and 0 at 6, 5 and 4,
    // and to -7.5, -6 and so on from 12. Each step takes a minimum, so no window ends with less
    // cut than it asked for.
    const int32_t n = static_cast<int32_t>(curva.size());
    TProfiloLoudness nuova(curva.size());
    for (int32_t w = 0; w < n; ++w) {
        double minimo = 0.0;
        for (int32_t k = std::max(0, w - 1); k <= std::min(n - 1, w + 3); ++k) minimo = std::min(minimo, curva[static_cast<size_t>(k)]);
        nuova[static_cast<size_t>(w)] = minimo;
    }
    for (int32_t w = n - 2; w >= 0; --w) {
        nuova[static_cast<size_t>(w)] = std::min(nuova[static_cast<size_t>(w)], nuova[static_cast<size_t>(w) + 1] + 3.0);
    }
    for (int32_t w = 1; w < n; ++w) {
        nuova[static_cast<size_t>(w)] = std::min(nuova[static_cast<size_t>(w)], nuova[static_cast<size_t>(w) - 1] + 1.5);
    }
    curva = std::move(nuova);
}

struct TConteggiQ {
    int32_t Limitati = 0;
    int32_t Ridotte = 0;
    double Massimo = 0.0;
    int32_t Chitarre = 0;
    int32_t FrasiAbbassate = 0;
};

bool ChitarraRegistrata(size_t i) {
    const std::vector<int32_t>& programmi = StatoMappaRuoli.ProgrammiStemRuoli;
    // 24..31 are the General MIDI guitars with programs counted from 0; a stem without an entry
    // does not count as one.
    return i < programmi.size() && programmi[i] >= 24 && programmi[i] <= 31;
}

// Stem i's gain curve under the ceiling, left in uscita only when it lowers some window.
void LimitaStem(const TStemQ& stem, size_t i, const TTetto& tetto, int32_t intro, TProfiloLoudness& uscita,
                TConteggiQ& k) {
    const TProfiloLoudness& profilo = *stem.Profilo;
    TProfiloLoudness curva = GuadagniFinestre(profilo, stem.Canale, tetto.Valori, intro);
    if (ChitarraRegistrata(i)) {
        ++k.Chitarre;
        // Runs before Inviluppo, so the phrase cuts get the same ramps at their edges.
        k.FrasiAbbassate += TagliPerFraseChitarra(profilo, intro, curva);
    }
    Inviluppo(curva);
    int32_t ridotte = 0;
    for (double g : curva) {
        if (g >= -0.05) continue;
        ++ridotte;
        k.Massimo = std::max(k.Massimo, -g);
    }
    // Cuts of 0.05 dB or less do not count; without a deeper one uscita keeps the zeros the caller
    // put there.
    if (ridotte == 0) return;
    ++k.Limitati;
    k.Ridotte += ridotte;
    uscita = std::move(curva);
}

std::string Rapporto(const TConteggiQ& k, const TTetto& tetto, int32_t intro) {
    std::string r = "regola Q limita picchi canali (idx1/idx2): limitatore dinamico per canale, 110% d'ampiezza della "
                    "mediana globale batteria ch10; " +
                    std::to_string(k.Limitati) + " canali limitati, " + std::to_string(k.Ridotte) +
                    " finestre da 100 ms ridotte, massimo " + Decimali(k.Massimo, 1) +
                    " dB; nessuna somma fra canali, batteria non attenuata, nessun rialzo; ";
    if (k.Chitarre > 0) {
        r += "chitarre pizzicate (" + std::to_string(k.Chitarre) +
             " canali): taglio costante per frase invece del limitatore a finestre (" + std::to_string(k.FrasiAbbassate) +
             " frasi piu' forti della mediana abbassate); ";
    }
    if (tetto.Rialzati > 0) {
        r += "tetto rialzato in " + std::to_string(tetto.Rialzati) + " secondi (max +" + Decimali(tetto.RialzoMassimo, 1) +
             " dB) dove batteria e canali salgono insieme; ";
    } else {
        r += "tetto sempre sulla mediana globale (nessuna sezione in cui salgono insieme); ";
    }
    if (intro > 0) {
        r += "intro fino a " + Decimali(intro / 10.0, 1) + " s: tetto -4 dB con rampa 2 s; ";
    } else {
        r += "intro non rilevata (nessun ingresso batteria entro il 25% del brano); ";
    }
    return r;
}

}  // namespace

// The finite test also drops NaN and a silence given as minus infinity, which would spoil the
// medians.
bool FinestraValidaQ(double v) { return std::isfinite(v) && v > -65.0; }

bool CalcolaLimitiPicchiAcustici(const std::vector<std::string>& stem, const TProfiliLoudness& profili,
                                 TInviluppiRuoli& curve, std::string& rapporto) {
    // Held to the end because the role map, the programs and the last ceiling are read or written
    // all along; being recursive, it can be taken again on the same thread.
    std::lock_guard<std::recursive_mutex> blocco(StatoMappaRuoli.Blocco);
    StatoMappaRuoli.UltimoTettoPicchi.clear();
    rapporto.clear();
    curve.assign(stem.size(), TProfiloLoudness{});
    std::vector<TStemQ> stemQ(stem.size());
    int32_t batteria = -1;
    size_t finestre = 0;
    static const TProfiloLoudness vuoto;
    for (size_t i = 0; i < stem.size(); ++i) {
        const TProfiloLoudness& p = i < profili.size() ? profili[i] : vuoto;
        stemQ[i].Canale = CanaleDaStem(stem[i]);
        stemQ[i].Profilo = &p;
        if (p.empty()) continue;
        curve[i].assign(p.size(), 0.0);
        finestre = std::max(finestre, p.size());
        // With several drum stems that have a profile, the last one becomes the reference.
        if (stemQ[i].Canale == kCanaleBatteria) batteria = static_cast<int32_t>(i);
    }
    const std::string prefisso = "regola Q limita picchi canali (idx1/idx2): ";
    if (batteria < 0) {
        rapporto = prefisso + "batteria di riferimento non renderizzata; nessuna modifica; ";
        return false;
    }
    const TProfiloLoudness& profiloBatteria = profili[static_cast<size_t>(batteria)];
    const std::optional<double> m = MedianaValide(profiloBatteria, 0, static_cast<int32_t>(profiloBatteria.size()) - 1, 1);
    if (!m) {
        rapporto = prefisso + "nessun livello batteria utilizzabile come riferimento; nessuna modifica; ";
        return false;
    }
    for (TStemQ& s : stemQ) {
        if (s.Canale >= 0 && s.Canale <= 15 && s.Canale != kCanaleBatteria) {
            s.Mediana = MedianaValide(*s.Profilo, 0, static_cast<int32_t>(s.Profilo->size()) - 1, kValideMinime);
        }
    }
    const TTetto tetto = Tetto(stemQ, profiloBatteria, *m, finestre);
    StatoMappaRuoli.UltimoTettoPicchi = tetto.Valori;
    const int32_t intro = FineIntro(stemQ, profiloBatteria, *m, finestre);
    TConteggiQ k;
    for (size_t i = 0; i < stem.size(); ++i) {
        const int32_t c = stemQ[i].Canale;
        if (stemQ[i].Profilo->empty() || c < 0 || c > 15 || c == kCanaleBatteria) continue;
        LimitaStem(stemQ[i], i, tetto, intro, curve[i], k);
    }
    rapporto = Rapporto(k, tetto, intro);
    return k.Limitati > 0;
}
