/*
 * Holds what the volume rules share: the context they work on, bounds-checked access to levels,
 * roles, gains and curves, the accompaniment reference, and the grouping of overlapping solo
 * segments. Stems are addressed by index, channels from 0 to 15 and windows in tenths of a second,
 * while the role map has one entry per second. The accessors report a missing value through their
 * result, so rules can loop over lists of unequal length. For the groups, RaggruppaSegmenti must
 * link the segments before GruppiSegmenti collects them.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "balance/curve_ruoli.h"
#include "balance/regole_contesto.h"
#include "balance/regole_volume.h"
#include "midi/evento_midi.h"
#include "platform/formato_numeri.h"
#include "platform/testo_ascii.h"

namespace {

// A window of a stem is audible only above this level.
constexpr double kSoglia = -65.0;

}  // namespace

TContestoRuoli ContestoRuoli(const TIngressiRuoli& ingressi, TInviluppiRuoli& inviluppi, std::string& rapporto,
                             TMappaRuoli& mappa, const TFrasiRuoli& frasi) {
    // The drum median starts as NaN, meaning not available, until the caller measures it.
    TContestoRuoli x{ingressi, {}, inviluppi, rapporto, mappa, frasi, {}, std::nan(""), 0, 0, 0, 0, {}, {}};
    x.Canali.reserve(x.Stem.size());
    for (const std::string& s : x.Stem) x.Canali.push_back(CanaleDaStem(s));
    return x;
}

// On false, livello is -120 if the stem or window is missing, but the real level if the window is
// just too quiet. The finite test also rejects NaN and infinities.
bool LivelloUdibile(const TContestoRuoli& x, int32_t i, int32_t w, double& livello) {
    livello = -120.0;
    if (i < 0 || static_cast<size_t>(i) >= x.Misurati.size() || static_cast<size_t>(i) >= x.Profili.size()) return false;
    const TProfiloLoudness& profilo = x.Profili[static_cast<size_t>(i)];
    if (!x.Misurati[static_cast<size_t>(i)] || w < 0 || static_cast<size_t>(w) >= profilo.size()) return false;
    livello = profilo[static_cast<size_t>(w)];
    return std::isfinite(livello) && livello > kSoglia;
}

// Also requires a program for the stem, so after a true result callers may index Programmi
// directly. A negative index passes this test and is rejected by LivelloUdibile.
bool LivelloStem(const TContestoRuoli& x, int32_t i, int32_t w, double& livello) {
    if (i >= 0 && static_cast<size_t>(i) >= x.Programmi.size()) {
        livello = -120.0;
        return false;
    }
    return LivelloUdibile(x, i, w, livello);
}

// The pointer leads into the map itself and must not be kept once the map changes. Windows 50 to
// 59 all give second 5; null means no such channel or second.
const TRuoloLocale* SecondoCanale(const TContestoRuoli& x, int32_t canale, int32_t w) {
    if (canale < 0 || canale > 15 || w < 0) return nullptr;
    const TRuoliCanale& ruoli = x.Mappa[static_cast<size_t>(canale)];
    const size_t s = static_cast<size_t>(w / 10);
    return s < ruoli.size() ? &ruoli[s] : nullptr;
}

bool ProgrammaStem(const TContestoRuoli& x, int32_t i, int32_t& programma) {
    if (i < 0 || static_cast<size_t>(i) >= x.Programmi.size()) return false;
    programma = x.Programmi[static_cast<size_t>(i)];
    return true;
}

// On false the output keeps its old value, so callers initialise it or test the result;
// ProgrammaStem and ValoreCurva behave alike.
bool GuadagnoStatico(const TContestoRuoli& x, int32_t i, double& guadagno) {
    if (i < 0 || static_cast<size_t>(i) >= x.GuadagniStatici.size()) return false;
    guadagno = x.GuadagniStatici[static_cast<size_t>(i)];
    return true;
}

double GuadagnoStaticoOZero(const TContestoRuoli& x, int32_t i) {
    double g = 0.0;
    return GuadagnoStatico(x, i, g) ? g : 0.0;
}

bool ValoreCurva(const TContestoRuoli& x, int32_t i, int32_t w, double& valore) {
    if (i < 0 || static_cast<size_t>(i) >= x.Inviluppi.size() || w < 0) return false;
    const TProfiloLoudness& curva = x.Inviluppi[static_cast<size_t>(i)];
    if (static_cast<size_t>(w) >= curva.size()) return false;
    valore = curva[static_cast<size_t>(w)];
    return true;
}

bool RiferimentoManualeAttivo(int32_t canale) {
    return canale >= 0 && canale <= 15 && StatoRegoleVolume.RiferimentiVolumeCanale[static_cast<size_t>(canale)].Attivo;
}

// Takes the median of the confident accompaniment and base parts at the level they have after
// static gain and current curve, so the answer moves as rules change the curves. Without such
// parts the drum median stands in, and the result is false if that is NaN.
bool RiferimentoAccompagnamento(const TContestoRuoli& x, int32_t w, double& riferimento) {
    TProfiloLoudness livelli;
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        const int32_t c = x.Canali[static_cast<size_t>(i)];
        if (c < 0 || c > 15 || c == kCanaleBatteria) continue;
        const TRuoloLocale* r = SecondoCanale(x, c, w);
        double livello = 0.0;
        if (r == nullptr || !r->Attivo || (r->Ruolo != rmAccompagnamento && r->Ruolo != rmBase) || r->Confidenza < 0.8 ||
            !LivelloStem(x, i, w, livello)) {
            continue;
        }
        double curva = 0.0;
        livelli.push_back(livello + GuadagnoStaticoOZero(x, i) + (ValoreCurva(x, i, w, curva) ? curva : 0.0));
    }
    const bool batteria = !std::isnan(x.MedianaBatteria);
    if (livelli.empty()) {
        riferimento = x.MedianaBatteria;
        return batteria;
    }
    riferimento = MedianaInviluppo(livelli);
    // With drums at -18, a median of -30 is more than 10 dB lower and gives way to -18, while -27
    // is kept.
    if (batteria && x.MedianaBatteria - 10.0 > riferimento) riferimento = x.MedianaBatteria;
    return true;
}

std::string NomeFileStem(const std::string& percorso) { return std::filesystem::path(percorso).filename().string(); }

std::string Decimali(double valore, int32_t cifre) {
    static const std::array<const char*, 4> modelli = {"0", "0.0", "0.00", "0.000"};
    // The digits are clamped to 0..3 because they index the four patterns.
    return platform::FormatFloat(modelli[static_cast<size_t>(std::clamp(cifre, 0, 3))], valore);
}

int32_t CanaleDaStem(const std::string& percorso) {
    const std::string nome = MinuscoleAscii(NomeFileStem(percorso));
    for (int32_t k = 1; k <= 16; ++k) {
        // The extension right after the number keeps channel 1 from matching a name ending in
        // _ch11.wav. The result is zero-based, so _ch10.wav gives 9.
        if (nome.find("_ch" + std::to_string(k) + ".wav") != std::string::npos) return k - 1;
    }
    return -1;
}

// The 90th percentile of the running medians over five values. One or two high values among five
// cannot lift their median, so a short spike does not count as a sustained peak.
double P90Sostenuto(const TProfiloLoudness& valori) {
    if (valori.empty()) return 0.0;
    if (valori.size() < 5) return MedianaInviluppo(valori);
    std::vector<double> mediane(valori.size() - 4);
    for (size_t k = 0; k < mediane.size(); ++k) {
        std::array<double, 5> cinque;
        std::copy_n(valori.begin() + static_cast<std::ptrdiff_t>(k), 5, cinque.begin());
        std::nth_element(cinque.begin(), cinque.begin() + 2, cinque.end());
        mediane[k] = cinque[2];
    }
    // The position is rounded up: 14 values give 10 medians, 9 * 0.9 = 8.1 becomes index 9, and
    // the highest median is returned.
    const double posizione = std::ceil(static_cast<double>(mediane.size() - 1) * 0.9);
    const size_t indice = std::min(mediane.size() - 1, static_cast<size_t>(std::max(0.0, posizione)));
    std::nth_element(mediane.begin(), mediane.begin() + static_cast<std::ptrdiff_t>(indice), mediane.end());
    return mediane[indice];
}

// In zero-based General MIDI numbers these are tremolo strings, the string ensembles and voices,
// and the synth pads.
bool EArchiPad(int32_t programma) {
    return programma == 44 || (programma >= 48 && programma <= 54) || (programma >= 88 && programma <= 95);
}

// Follows the Gruppo links until a segment points to itself, which marks the root. A link outside
// the list ends the walk and is returned as it is, so callers have to check the range.
int32_t RadiceGruppo(const std::vector<TSegmentoSolo>& segmenti, int32_t k) {
    while (k >= 0 && static_cast<size_t>(k) < segmenti.size() && segmenti[static_cast<size_t>(k)].Gruppo != k) {
        k = segmenti[static_cast<size_t>(k)].Gruppo;
    }
    return k;
}

// Each segment must come in with Gruppo set to its own index. Links are transitive: two segments
// that never overlap share a group if a third one overlaps both.
void RaggruppaSegmenti(std::vector<TSegmentoSolo>& segmenti) {
    const int32_t n = static_cast<int32_t>(segmenti.size());
    for (int32_t k = 0; k < n; ++k) {
        for (int32_t l = k + 1; l < n; ++l) {
            const TSegmentoSolo& a = segmenti[static_cast<size_t>(k)];
            const TSegmentoSolo& b = segmenti[static_cast<size_t>(l)];
            // Both ends are inclusive: 10..20 and 16..30 share five windows and are joined, 10..20
            // and 17..30 share four and are not.
            if (std::min(a.UltimaFinestra, b.UltimaFinestra) - std::max(a.PrimaFinestra, b.PrimaFinestra) + 1 < 5) continue;
            const int32_t rk = RadiceGruppo(segmenti, k);
            const int32_t rl = RadiceGruppo(segmenti, l);
            // Only a root is relinked, and to a different root, so no cycle can arise. The root
            // need not be the earliest member: if 2 overlaps both 0 and 1, which do not overlap
            // each other, 0 ends up under 1.
            if (rk != rl) segmenti[static_cast<size_t>(rl)].Gruppo = rk;
        }
    }
}

std::vector<TGruppoSegmenti> GruppiSegmenti(const std::vector<TSegmentoSolo>& segmenti) {
    const int32_t n = static_cast<int32_t>(segmenti.size());
    std::vector<int32_t> posizione(static_cast<size_t>(n), -1);
    std::vector<TGruppoSegmenti> gruppi;
    // The roots get their places in a first pass, because a member can have a lower index than its
    // root.
    for (int32_t k = 0; k < n; ++k) {
        if (RadiceGruppo(segmenti, k) != k) continue;
        posizione[static_cast<size_t>(k)] = static_cast<int32_t>(gruppi.size());
        gruppi.push_back({k, {}, segmenti[static_cast<size_t>(k)].PrimaFinestra, segmenti[static_cast<size_t>(k)].UltimaFinestra});
    }
    for (int32_t k = 0; k < n; ++k) {
        const int32_t radice = RadiceGruppo(segmenti, k);
        if (radice < 0 || radice >= n) continue;
        // The root's own range is the starting value and each member can only widen it, so Inizio
        // and Fine span the whole group.
        TGruppoSegmenti& g = gruppi[static_cast<size_t>(posizione[static_cast<size_t>(radice)])];
        g.Membri.push_back(k);
        g.Inizio = std::min(g.Inizio, segmenti[static_cast<size_t>(k)].PrimaFinestra);
        g.Fine = std::max(g.Fine, segmenti[static_cast<size_t>(k)].UltimaFinestra);
    }
    return gruppi;
}
