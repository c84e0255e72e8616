#pragma once
// What every rule of the gain-curve chain reads and rewrites, and the small measures they
// share. One context lives for one run of CalcolaGuadagniRuoli; tests build one on small
// profiles and a role map of their own to run a single rule.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "balance/regole_ruoli.h"

// One run of solo (or long candidate) windows of a stem; the groups of overlapping runs form
// a forest through Gruppo.
struct TSegmentoSolo {
    int32_t Stem = 0;
    int32_t PrimaFinestra = 0;
    int32_t UltimaFinestra = 0;  // inclusive
    int32_t Gruppo = 0;
};

// The caller's lists and switches, and what the run builds on them.
struct TContestoRuoli : TIngressiRuoli {
    std::string FileMidi;  // the song, for the echo map
    TInviluppiRuoli& Inviluppi;
    std::string& Rapporto;
    TMappaRuoli& Mappa;
    const TFrasiRuoli& Frasi;
    std::vector<int32_t> Canali;  // c(i)
    double MedianaBatteria = std::numeric_limits<double>::quiet_NaN();
    // Counts of rule B over all stems and of the solo mask, reported at the end of the run.
    int32_t Classificate = 0;
    int32_t Incerte = 0;
    int32_t CambiChitarraIgnorati = 0;
    int32_t FrasiMiste = 0;
    // The solo mask and its segments, from the mask step to the phrase gains.
    TMascheraRuoli Maschera;
    std::vector<TSegmentoSolo> Segmenti;
};

// A context on the given lists with the channels read from the stem names; the drum
// reference stays unknown.
TContestoRuoli ContestoRuoli(const TIngressiRuoli& ingressi, TInviluppiRuoli& inviluppi, std::string& rapporto,
                             TMappaRuoli& mappa, const TFrasiRuoli& frasi);

inline int32_t NumeroStem(const TContestoRuoli& x) { return static_cast<int32_t>(x.Stem.size()); }

// The stem's level at window w when it is measured and the window is audible (finite and
// above -65 dB); without Programmi the audibility test of rule D, with it LivelloStem.
bool LivelloUdibile(const TContestoRuoli& x, int32_t i, int32_t w, double& livello);
bool LivelloStem(const TContestoRuoli& x, int32_t i, int32_t w, double& livello);

// The role of the channel in the second of window w; nullptr when the channel is not 0..15
// or has no such second.
const TRuoloLocale* SecondoCanale(const TContestoRuoli& x, int32_t canale, int32_t w);
inline const TRuoloLocale* SecondoStem(const TContestoRuoli& x, int32_t i, int32_t w) {
    return SecondoCanale(x, x.Canali[static_cast<size_t>(i)], w);
}

// The stem's program or static gain, when its list holds it.
bool ProgrammaStem(const TContestoRuoli& x, int32_t i, int32_t& programma);
bool GuadagnoStatico(const TContestoRuoli& x, int32_t i, double& guadagno);
double GuadagnoStaticoOZero(const TContestoRuoli& x, int32_t i);

// The curve value of the stem at w when its curve has that window.
bool ValoreCurva(const TContestoRuoli& x, int32_t i, int32_t w, double& valore);

// The channel (0..15) has an active manual volume reference.
bool RiferimentoManualeAttivo(int32_t canale);

inline bool EBasso(int32_t programma) { return programma >= 32 && programma <= 39; }
inline bool EChitarra(int32_t programma) { return programma >= 24 && programma <= 31; }
inline bool AccompagnamentoCerto(const TRuoloLocale& r) {
    return r.Ruolo == rmAccompagnamento && r.Confidenza >= 0.8;
}
inline bool EFraseSolista(const TRuoloLocale& r) {
    return r.RispostaGuida || r.Abbellimento || r.SoloStrumentaleCerto;
}

// The local accompaniment level at window w from the curves as they stand (confident
// accompaniment and bass parts with their gains, the drums when the accompaniment lies more
// than 10 dB under them or is missing); false without either.
bool RiferimentoAccompagnamento(const TContestoRuoli& x, int32_t w, double& riferimento);

// The stem's file name without folder.
std::string NomeFileStem(const std::string& percorso);
// A number with that many decimals, "." as separator.
std::string Decimali(double valore, int32_t cifre);

// The steps of the chain, in chain order.
void RegolaBaseRuoli(TContestoRuoli& x);              // B
void RegolaScartoPrimoPiano(TContestoRuoli& x);       // D
void RegolaMinimoAccompagnamento(TContestoRuoli& x);  // S
void RegolaBuchiBrevi(TInviluppiRuoli& inviluppi, std::string& rapporto);  // H
void RegolaFasciaAccompagnamento(TContestoRuoli& x);  // F
void RegolaArmonicoIsolato(TContestoRuoli& x);        // A
void RegolaArchiSottoBatteria(TContestoRuoli& x);     // P
void RegolaRiferimentoVolume(TContestoRuoli& x);      // M
void RegolaPendenza(TContestoRuoli& x);               // T
void RegolaEco(TContestoRuoli& x);                    // E
void MascheraSoli(TContestoRuoli& x);                 // the solo mask, every run
void AzzeraDentroSoli(TContestoRuoli& x);             // G, clearing inside solos
void GuadagniFrasiSoliste(TContestoRuoli& x);         // G, phrase gains
void RegolaCandidatiIncerti(TContestoRuoli& x);       // I
void RegolaChitarre(TContestoRuoli& x);               // C
void CandidatiLunghiAZero(TContestoRuoli& x);         // the last pass

// The root of segment k's group: Gruppo followed until a segment points at itself (or
// outside the list).
int32_t RadiceGruppo(const std::vector<TSegmentoSolo>& segmenti, int32_t k);
// Joins every pair of segments overlapping by at least 5 windows into one group.
void RaggruppaSegmenti(std::vector<TSegmentoSolo>& segmenti);
// The groups of joined segments in the order of their roots: the members and the windows
// from the earliest first to the latest last window of any of them.
struct TGruppoSegmenti {
    int32_t Radice = 0;
    std::vector<int32_t> Membri;
    int32_t Inizio = 0;
    int32_t Fine = 0;
};
std::vector<TGruppoSegmenti> GruppiSegmenti(const std::vector<TSegmentoSolo>& segmenti);
// The next run of windows from window da on that pass the test, allowing gaps of up to 5
// windows between them: its first and last passing window and how many passed. False when no
// window from da on passes.
struct TSequenzaFinestre {
    int32_t Prima = 0;
    int32_t Ultima = 0;
    int32_t Conteggio = 0;
};
template <typename Prova>
bool ProssimaSequenza(int32_t finestre, int32_t da, Prova prova, TSequenzaFinestre& sequenza) {
    int32_t w = da;
    while (w < finestre && !prova(w)) ++w;
    if (w >= finestre) return false;
    sequenza = {w, w, 1};
    for (++w; w < finestre && w - sequenza.Ultima - 1 <= 5; ++w) {
        if (!prova(w)) continue;
        sequenza.Ultima = w;
        ++sequenza.Conteggio;
    }
    return true;
}
