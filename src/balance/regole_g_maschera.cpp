/*
 * Finds the 100 ms windows of each stem that belong to a solo, keeps them as one boolean mask per
 * stem, and turns the masks into segments for RaggruppaSegmenti. MascheraSoli works from flagged
 * seconds of the role map to whole MIDI phrases and then to short gaps between marked windows.
 * AzzeraDentroSoli reads the finished masks and sets the gain curves to 0 dB inside them, so it
 * has to run after MascheraSoli. The role map changes on the way, because isolated guitar changes
 * are rewritten as accompaniment.
 */
#include <algorithm>
#include <cmath>

#include "balance/regole_contesto.h"
#include "midi/evento_midi.h"

namespace {

constexpr double kCodaFrase = 0.25;
constexpr int32_t kAccompagnamentoEscludente = 5;
// Counted in 100 ms windows, so a gap of ten windows is still bridged and one of eleven is not.
constexpr int32_t kPonteMassimo = 10;

// A stem whose solo phrases count: a melodic channel that is not the guide, program below 120.
bool StemSolista(const TContestoRuoli& x, int32_t i, int32_t& programma) {
    const int32_t c = x.Canali[static_cast<size_t>(i)];
    // The 0..15 range matters beyond this test: once it passes, the channel indexes x.Mappa and
    // x.Frasi without another check.
    return c >= 0 && c <= 15 && c != kCanaleBatteria && c != x.CanaleGuida && ProgrammaStem(x, i, programma) && programma < 120;
}

bool AccompagnamentoAttivoCerto(const TContestoRuoli& x, int32_t c, int32_t w) {
    const TRuoloLocale* r = SecondoCanale(x, c, w);
    return r != nullptr && r->Attivo && AccompagnamentoCerto(*r);
}

// A guitar's single flagged second between two plain active seconds is a passing figure, not
// a solo: the map itself is rewritten.
bool CambioChitarraIsolato(TRuoliCanale& ruoli, size_t s, int32_t programma) {
    // The first and last second have a neighbour on one side only, so they are never treated as
    // passing figures.
    if (!EChitarra(programma) || s == 0 || s + 1 >= ruoli.size()) return false;
    const TRuoloLocale& prima = ruoli[s - 1];
    const TRuoloLocale& dopo = ruoli[s + 1];
    return prima.Attivo && !EFraseSolista(prima) && dopo.Attivo && !EFraseSolista(dopo);
}

void SegnaSecondi(TContestoRuoli& x, int32_t c, int32_t programma, std::vector<bool>& maschera) {
    TRuoliCanale& ruoli = x.Mappa[static_cast<size_t>(c)];
    const int32_t ultima = static_cast<int32_t>(maschera.size()) - 1;
    for (size_t s = 0; s < ruoli.size(); ++s) {
        TRuoloLocale& r = ruoli[s];
        if (!r.Attivo || !EFraseSolista(r)) continue;
        if (CambioChitarraIsolato(ruoli, s, programma)) {
            ++x.CambiChitarraIgnorati;
            r.Ruolo = rmAccompagnamento;
            r.RispostaGuida = r.Abbellimento = r.SoloStrumentaleCerto = false;
            continue;
        }
        // Second 3 covers windows 30 to 39, cut at the last window; with an empty mask ultima is
        // -1 and nothing is written.
        const int32_t da = static_cast<int32_t>(s) * 10;
        for (int32_t w = da; w <= std::min(da + 9, ultima); ++w) maschera[static_cast<size_t>(w)] = true;
    }
}

// A solo second marks its whole MIDI phrase, unless 5 or more of the phrase's windows are
// confident accompaniment: then none of them is a solo.
void EstendiAlleFrasi(TContestoRuoli& x, int32_t c, std::vector<bool>& maschera) {
    const int32_t ultima = static_cast<int32_t>(maschera.size()) - 1;
    for (const TIntervalloFrase& f : x.Frasi[static_cast<size_t>(c)]) {
        // A phrase from 2.13 s to 3.40 s gives windows 21 to 36, the quarter-second tail included.
        const int32_t a = std::clamp(static_cast<int32_t>(std::trunc(f.Inizio * 10.0)), 0, ultima);
        const int32_t b = std::clamp(static_cast<int32_t>(std::trunc((f.Fine + kCodaFrase) * 10.0)), 0, ultima);
        bool segnata = false;
        int32_t accompagnamento = 0;
        for (int32_t w = a; w <= b; ++w) {
            segnata = segnata || maschera[static_cast<size_t>(w)];
            accompagnamento += AccompagnamentoAttivoCerto(x, c, w);
        }
        if (!segnata) continue;
        const bool mista = accompagnamento >= kAccompagnamentoEscludente;
        x.FrasiMiste += mista;
        // The verdict overwrites the whole phrase, so a mixed phrase also loses the windows its
        // solo seconds had marked. Phrases are handled in list order on the same mask, so one that
        // overlaps the previous phrase's tail sees the marks left there.
        for (int32_t w = a; w <= b; ++w) maschera[static_cast<size_t>(w)] = !mista;
    }
}

// Gaps of up to a second of active, not confidently accompanying windows inside a solo.
void Ponti(const TContestoRuoli& x, int32_t c, std::vector<bool>& maschera) {
    const int32_t n = static_cast<int32_t>(maschera.size());
    int32_t w = 0;
    while (w < n) {
        if (!maschera[static_cast<size_t>(w)]) {
            ++w;
            continue;
        }
        int32_t j = w + 1;
        // With window 20 marked and 31 the next marked one, j reaches 31 and 21 to 30 can be
        // filled; were 32 the next, j would stop at 31, unmarked, and the gap would stay open.
        while (j < n && !maschera[static_cast<size_t>(j)] && j - w - 1 < kPonteMassimo) {
            const TRuoloLocale* r = SecondoCanale(x, c, j);
            if (r == nullptr || !r->Attivo || AccompagnamentoCerto(*r)) break;
            ++j;
        }
        if (j > w + 1 && j < n && maschera[static_cast<size_t>(j)]) {
            for (int32_t k = w + 1; k < j; ++k) maschera[static_cast<size_t>(k)] = true;
        }
        w = j;
    }
}

}  // namespace

void MascheraSoli(TContestoRuoli& x) {
    x.Maschera.assign(static_cast<size_t>(NumeroStem(x)), {});
    x.Segmenti.clear();
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        std::vector<bool>& maschera = x.Maschera[static_cast<size_t>(i)];
        maschera.assign(x.Inviluppi[static_cast<size_t>(i)].size(), false);
        int32_t programma = 0;
        if (!StemSolista(x, i, programma)) continue;
        const int32_t c = x.Canali[static_cast<size_t>(i)];
        SegnaSecondi(x, c, programma, maschera);
        // An empty mask has to leave here, because EstendiAlleFrasi would call std::clamp with an
        // upper bound of -1 below its lower bound of 0. SegnaSecondi runs before this check, so
        // the map is corrected even for a stem with no curve.
        if (maschera.empty()) continue;
        EstendiAlleFrasi(x, c, maschera);
        Ponti(x, c, maschera);
    }
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        const std::vector<bool>& maschera = x.Maschera[static_cast<size_t>(i)];
        TSequenzaFinestre seq;
        for (int32_t da = 0; ProssimaSequenza(static_cast<int32_t>(maschera.size()), da,
                                              [&](int32_t w) { return maschera[static_cast<size_t>(w)]; }, seq);
             da = seq.Ultima + 1) {
            const int32_t k = static_cast<int32_t>(x.Segmenti.size());
            x.Segmenti.push_back({i, seq.Prima, seq.Ultima, k});
        }
    }
    RaggruppaSegmenti(x.Segmenti);
}

void AzzeraDentroSoli(TContestoRuoli& x) {
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        const int32_t c = x.Canali[static_cast<size_t>(i)];
        int32_t programma = 0;
        // Channels under a manual reference keep their curve even where the mask is set.
        if (c < 0 || c > 15 || !ProgrammaStem(x, i, programma) || programma >= 120 || RiferimentoManualeAttivo(c)) continue;
        TProfiloLoudness& curva = x.Inviluppi[static_cast<size_t>(i)];
        const std::vector<bool>& maschera = x.Maschera[static_cast<size_t>(i)];
        for (size_t w = 0; w < curva.size() && w < maschera.size(); ++w) {
            if (maschera[w]) curva[w] = 0.0;
        }
    }
}
