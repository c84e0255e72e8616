/*
 * Judges how far one part stands out from the rest of the mix and writes advice to the diagnostic
 * log, without changing any gain. For each window the part's level is set against the power sum of
 * the other stems, and the median of those differences decides whether a lower fader is suggested.
 * Two small helpers read a channel's program from the grid and shift a target level by program.
 */
#include <cmath>

#include "balance/guadagno_stem.h"
#include "balance/mix_contestuale.h"
#include "balance/riferimento_sfz.h"
#include "balance/riferimento_sfz_interno.h"
#include "platform/formato_numeri.h"
#include "platform/unita.h"

namespace {

// The bounds test comes first, so profiles of different lengths can be compared window by window.
// NaN and levels of -65 or lower count as silence.
bool Valida(const TProfiloLoudness& p, size_t w) { return w < p.size() && !std::isnan(p[w]) && p[w] > -65.0; }

// The stem's level at window w as the mix will hear it after the calibration; the drums as
// they were rendered.
double LivelloMix(const TPresenzaSfz& x, size_t j, size_t w) {
    // A profile value of -20 with Utente -3 and G 2 becomes -15: the user's part is taken out and
    // the gain put in.
    const double v = x.Profili[j][w];
    return static_cast<int32_t>(j) == x.Batteria ? v : v - x.Utente[j] + x.G[j];
}

TProfiloLoudness Presenza(const TPresenzaSfz& x, size_t parte) {
    const TProfiloLoudness& p = x.Profili[parte];
    // Windows start as NaN and stay so when the part or all the others are silent, which keeps
    // them apart from a real 0 dB.
    TProfiloLoudness presenza(p.size(), std::nan(""));
    for (size_t w = 0; w < p.size(); ++w) {
        if (!Valida(p, w)) continue;
        double somma = 0.0;
        for (size_t j = 0; j < x.Stem.size(); ++j) {
            if (j == parte || x.Canali[j] < 0 || j >= x.G.size() || j >= x.Profili.size() || !Valida(x.Profili[j], w)) {
                continue;
            }
            // Levels are added as power, not as dB: two stems at -20 sum to about -17, so a part
            // at -14 has a presence of about +3.
            somma += platform::PotenzaDaDb(LivelloMix(x, j, w));
        }
        if (somma > 0.0) presenza[w] = LivelloMix(x, parte, w) - platform::DbDaPotenza(somma);
    }
    return presenza;
}

}  // namespace

int32_t ProgrammaGriglia(const TTestiGriglia* griglia, int32_t canale) {
    if (griglia == nullptr || canale < 0) return -1;
    return ProgrammaDescrizioneCanale(griglia->Cella(2, canale + 2));
}

// The first matching range wins. A program of -1, as ProgrammaGriglia returns without a grid,
// falls under p <= 7 and gets base - 3.8.
double BersaglioAssoluto(double base, int32_t p) {
    if ((p >= 40 && p <= 55) || (p >= 88 && p <= 95)) return base - 8.0;
    if (p <= 7) return base - 3.8;
    if (p >= 56 && p <= 63) return base + 2.6;
    return base;
}

void NotaPresenza(const TPresenzaSfz& x, size_t parte, const std::string& nome) {
    if (parte >= x.G.size() || parte >= x.Profili.size() || x.Profili[parte].empty()) return;
    int32_t conteggio = 0;
    const double pm = MedianaProfiloValido(Presenza(x, parte), conteggio);
    // Twenty windows of 100 ms are two seconds of shared sound; with less, nothing is logged.
    if (conteggio < 20 || std::isnan(pm)) return;
    LogDiagnosi("presenza " + nome + " nel complesso: " + platform::FormatFloat("0.0", pm) +
                " dB rispetto alla somma degli altri canali (mediana su " + std::to_string(conteggio) +
                " finestre, fader al 100%)");
    if (pm <= -3.0) return;
    // Since pm is above -3 here, the cut lies between 3 and 6 dB. A pm of -1 gives 5 dB, a fader
    // of about 56%; from 0 upwards the cut stays at 6 dB, about 50%.
    const double k = std::min(pm + 6.0, 6.0);
    const double suggerito = platform::GuadagnoDaDb(-k) * 100.0;
    const double attuale = GuadagnoGrigliaStem(x.Stem[parte], x.Griglia, x.CursoreBatteria) * 100.0;
    // The half point of tolerance avoids asking for a move when the fader is already practically
    // at the suggested value.
    if (attuale > suggerito + 0.5) {
        LogDiagnosi("NOTA " + nome +
                    " nel complesso: da sola ha circa la stessa energia di tutti gli altri strumenti insieme. "
                    "Suggerimento: porta il fader (Vol%) a circa " +
                    platform::FormatFloat("0", suggerito) + "% (circa -" + platform::FormatFloat("0.0", k) +
                    " dB, taglio massimo proposto 50%) e rigenera il preascolto (nessuna correzione automatica; valori "
                    "provvisori da tarare con gli ascolti).");
    } else {
        LogDiagnosi("presenza " + nome + " alta; fader gia' a " + platform::FormatFloat("0", attuale) +
                    "%, sotto il valore suggerito di " + platform::FormatFloat("0", suggerito) +
                    "%; nessun altro invito");
    }
}
