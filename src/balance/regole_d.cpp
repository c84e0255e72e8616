/*
 * Holds foreground parts back where they stand too far above what plays around them.
 * RegolaScartoPrimoPiano freezes the starting gains once, then takes the stems in turn; each
 * eligible window is compared with the loudest nearby reference, the excess becomes a wanted cut,
 * and further passes over the windows shape those cuts in time. Levels and references use the
 * frozen gains, so the outcome does not depend on the order of the stems.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "balance/curve_ruoli.h"
#include "balance/regole_contesto.h"
#include "midi/evento_midi.h"
#include "platform/unita.h"

namespace {

// The gains every stem starts rule D with: its curve, else its static gain, else 0.
struct TGuadagniIniziali {
    const TContestoRuoli& X;
    // A copy, not a reference: ScartoStem overwrites x.Inviluppi while later stems still need the
    // old values.
    TInviluppiRuoli Curve;

    double operator()(int32_t j, int32_t w) const {
        const TProfiloLoudness& curva = Curve[static_cast<size_t>(j)];
        if (w >= 0 && static_cast<size_t>(w) < curva.size()) return curva[static_cast<size_t>(w)];
        return GuadagnoStaticoOZero(X, j);
    }
};

bool FinestraPrimoPiano(const TContestoRuoli& x, int32_t i, int32_t w) {
    const int32_t c = x.Canali[static_cast<size_t>(i)];
    if (c < 0 || c > 15 || c == kCanaleBatteria || c == x.CanaleGuida) return false;
    const TRuoloLocale* r = SecondoCanale(x, c, w);
    double livello = 0.0;
    return r != nullptr && r->Attivo && !EFraseSolista(*r) && !r->CandidatoLungoIncerto && r->Ruolo != rmBase &&
           LivelloUdibile(x, i, w, livello);
}

// The level the part is heard against at window v: the median of the accompaniment for a part
// that does not confidently lead (two values at least), else the power sum of the others.
double RiferimentoFinestra(const TContestoRuoli& x, const TGuadagniIniziali& g0, int32_t i, int32_t v, bool guida) {
    double somma = 0.0;
    TProfiloLoudness accompagnamento;
    for (int32_t j = 0; j < NumeroStem(x); ++j) {
        const int32_t c = x.Canali[static_cast<size_t>(j)];
        if (j == i || c < 0 || c == x.CanaleGuida) continue;
        const TRuoloLocale* r = SecondoCanale(x, c, v);
        double livello = 0.0;
        if (r == nullptr || !r->Attivo || r->Ruolo == rmProtagonista || !LivelloUdibile(x, j, v, livello)) continue;
        const double sentito = livello + g0(j, v);
        somma += platform::PotenzaDaDb(sentito);
        if (c != kCanaleBatteria && (r->Ruolo == rmIncerto || r->Ruolo == rmAccompagnamento)) accompagnamento.push_back(sentito);
    }
    // Two accompaniment parts at -20 dB have a median of -20 but a power sum of about -17, so a
    // confident lead is held against the fuller sum. -120 stands for nothing heard.
    if (!guida && accompagnamento.size() >= 2) return MedianaInviluppo(accompagnamento);
    return somma > 0.0 ? platform::DbDaPotenza(somma) : -120.0;
}

struct TConteggiD {
    int32_t Attive = 0;
    int32_t ConRiferimento = 0;
    int32_t Sopra = 0;
    int32_t Corrette = 0;
    double TaglioMassimo = 0.0;
};

void ScartoStem(TContestoRuoli& x, const TGuadagniIniziali& g0, int32_t i, int32_t& corretteTotali) {
    TProfiloLoudness& curva = x.Inviluppi[static_cast<size_t>(i)];
    const int32_t n = static_cast<int32_t>(curva.size());
    const int32_t ultimaProfilo = static_cast<int32_t>(x.Profili[static_cast<size_t>(i)].size()) - 1;
    int32_t programma = 0;
    // With 1.0 a part loses its whole excess; with 1.2 it may keep up to 10*log2(1.2), about 2.6
    // dB.
    const double tetto = ProgrammaStem(x, i, programma) && EArchiPad(programma) ? 1.0 : 1.2;
    std::vector<bool> attiva(static_cast<size_t>(n));
    std::vector<double> extra(static_cast<size_t>(n), 0.0);
    std::vector<double> sopra(static_cast<size_t>(n), 0.0);
    // Each window's reference serves the seven windows around it.
    std::array<std::vector<double>, 2> riferimenti;
    // NaN means not computed yet. There are two tables because the reference differs for a
    // confident lead, and one part can lead in some windows and not in others.
    riferimenti.fill(std::vector<double>(static_cast<size_t>(std::max(0, ultimaProfilo + 1)), std::nan("")));
    TConteggiD k;
    for (int32_t w = 0; w < n; ++w) {
        if (!FinestraPrimoPiano(x, i, w)) continue;
        attiva[static_cast<size_t>(w)] = true;
        ++k.Attive;
        const TRuoloLocale& r = *SecondoStem(x, i, w);
        const bool guida = r.Ruolo == rmProtagonista && r.Confidenza >= 0.8;
        double rif = -120.0;
        for (int32_t v = std::max(0, w - 3); v <= std::min(ultimaProfilo, w + 3); ++v) {
            double& noto = riferimenti[guida][static_cast<size_t>(v)];
            if (std::isnan(noto)) noto = RiferimentoFinestra(x, g0, i, v, guida);
            // Taking the loudest neighbour keeps a short dip in the accompaniment from counting as
            // excess.
            rif = std::max(rif, noto);
        }
        double livello = 0.0;
        if (!(rif > -65.0 && LivelloUdibile(x, i, w, livello))) continue;
        ++k.ConRiferimento;
        const double eccesso = livello + g0(i, w) - rif;
        sopra[static_cast<size_t>(w)] = std::max(eccesso, 0.0);
        if (eccesso <= 0.0) continue;
        ++k.Sopra;
        // Ten dB count as a doubling of loudness. 2 dB over gives y 1.149, halved to z 1.074, so
        // 1.0 dB stays and extra is -1.0; 10 dB over gives y 2, z capped at 1.2, 2.6 dB kept and
        // extra -7.4.
        const double y = std::pow(2.0, std::min(eccesso, 120.0) / 10.0);
        const double z = std::min(tetto, 1.0 + (y - 1.0) * 0.5);
        extra[static_cast<size_t>(w)] = std::min(0.0, 10.0 * std::log2(z) - eccesso);
    }
    std::vector<double> anticipo(static_cast<size_t>(n));
    double a = 0.0;
    // Runs backward so that a cut begins before the window that needs it: -12 at w asks for at
    // least -8 and -4 in the two windows before. An inactive window ends the ramp.
    for (int32_t w = n - 1; w >= 0; --w) {
        a = attiva[static_cast<size_t>(w)] ? std::min(extra[static_cast<size_t>(w)], a + 4.0) : 0.0;
        anticipo[static_cast<size_t>(w)] = a;
    }
    std::vector<double> finale(static_cast<size_t>(n), 0.0);
    double r = 0.0;
    for (int32_t w = 0; w < n; ++w) {
        const size_t k2 = static_cast<size_t>(w);
        if (!attiva[k2]) {
            r = 0.0;
            continue;
        }
        // The cut is released by at most 0.2 dB per window and never exceeds the window's own
        // excess; a window at or under its reference gets no cut here, and the release starts anew
        // from 0.
        r = std::max(-sopra[k2], std::min(anticipo[k2], r + 0.2));
        finale[k2] = std::max(g0(i, w) + r, -36.0) - g0(i, w);
    }
    // A cut also fades across the windows after it, inactive ones included: -2 is followed by at
    // most -1.5, -1, -0.5 and 0.
    for (int32_t w = 1; w < n; ++w) {
        finale[static_cast<size_t>(w)] = std::min(finale[static_cast<size_t>(w)], finale[static_cast<size_t>(w) - 1] + 0.5);
    }
    for (int32_t w = 0; w < n; ++w) {
        const double f = finale[static_cast<size_t>(w)];
        curva[static_cast<size_t>(w)] = g0(i, w) + f;
        if (f < -0.05) {
            ++k.Corrette;
            k.TaglioMassimo = std::max(k.TaglioMassimo, -f);
        }
    }
    corretteTotali += k.Corrette;
    x.Rapporto += " scarto primo piano ch" + std::to_string(x.Canali[static_cast<size_t>(i)] + 1) + ": " +
                  std::to_string(k.Attive) + " attive, " + std::to_string(k.ConRiferimento) + " con riferimento, " +
                  std::to_string(k.Sopra) + " sopra riferimento, " + std::to_string(k.Corrette) +
                  " corrette, taglio aggiuntivo massimo " + Decimali(k.TaglioMassimo, 1) + " dB;";
}

}  // namespace

void RegolaScartoPrimoPiano(TContestoRuoli& x) {
    const TGuadagniIniziali g0{x, x.Inviluppi};
    int32_t corrette = 0;
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        if (static_cast<size_t>(i) < x.Profili.size() && !x.Inviluppi[static_cast<size_t>(i)].empty()) {
            ScartoStem(x, g0, i, corrette);
        }
    }
    x.Rapporto += " scarto percepito dimezzato: " + std::to_string(corrette) +
                  " finestre, rilievo massimo stimato 23% dove verificabile;";
}
