#pragma once
// A bench for single rules of the gain-curve chain: stems with small synthetic loudness
// profiles, a role map written second by second, and the module switches reset around each
// test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/bilancia_livelli.h"
#include "balance/regole_contesto.h"
#include "balance/regole_volume.h"
#include "balance/stato_bilanciamento.h"

namespace banco_regole {

inline TRuoloLocale Ruolo(TRuoloMusicale ruolo, double confidenza) {
    TRuoloLocale r;
    r.Attivo = true;
    r.Ruolo = ruolo;
    r.Confidenza = confidenza;
    return r;
}
inline TRuoloLocale Accompagna() { return Ruolo(rmAccompagnamento, 0.85); }
inline TRuoloLocale Guida() { return Ruolo(rmProtagonista, 0.85); }
inline TRuoloLocale Incerto() { return Ruolo(rmIncerto, 0.0); }
inline TRuoloLocale Base() { return Ruolo(rmBase, 0.9); }
inline TRuoloLocale Solo() {
    TRuoloLocale r = Ruolo(rmProtagonista, 0.9);
    r.SoloStrumentaleCerto = true;
    return r;
}
inline TRuoloLocale Abbellimento() {
    TRuoloLocale r = Ruolo(rmProtagonista, 0.9);
    r.Abbellimento = true;
    return r;
}
inline TRuoloLocale Candidato() {
    TRuoloLocale r = Ruolo(rmProtagonista, 0.5);
    r.CandidatoLungoIncerto = true;
    return r;
}

inline TProfiloLoudness Costante(size_t finestre, double valore) { return TProfiloLoudness(finestre, valore); }

struct TBanco {
    std::vector<std::string> Stem;
    TProfiliLoudness Profili;
    std::vector<int32_t> Programmi;
    std::vector<bool> Misurati;
    std::vector<double> Statici;
    int32_t Guida = -1;
    TMappaRuoli Mappa;
    TFrasiRuoli Frasi;
    TInviluppiRuoli Curve;
    std::string Rapporto;

    // Every channel silent for that many seconds.
    explicit TBanco(size_t secondi = 0) {
        for (TRuoliCanale& r : Mappa) r.assign(secondi, TRuoloLocale{});
    }

    // A measured stem of the 0-based channel (-1: a name without channel); its index.
    int32_t Aggiungi(int32_t canale, TProfiloLoudness profilo, int32_t programma, double statico = 0.0) {
        Stem.push_back(canale < 0 ? "dir/parte.wav" : "dir/parte_ch" + std::to_string(canale + 1) + ".wav");
        Profili.push_back(std::move(profilo));
        Programmi.push_back(programma);
        Misurati.push_back(true);
        Statici.push_back(statico);
        Curve.emplace_back();
        return static_cast<int32_t>(Stem.size()) - 1;
    }

    // Seconds da..a (inclusive) of the channel.
    void Ruoli(int32_t canale, size_t da, size_t a, const TRuoloLocale& r) {
        for (size_t s = da; s <= a; ++s) Mappa[static_cast<size_t>(canale)][s] = r;
    }

    TContestoRuoli Contesto(bool livellamento = true) {
        return ContestoRuoli({Stem, Profili, Programmi, Misurati, Statici, Guida, livellamento}, Curve, Rapporto, Mappa,
                             Frasi);
    }
};

// Balance on, every rule letter of "*", no references, no role map; all back afterwards.
class BancoRegole : public ::testing::Test {
protected:
    void SetUp() override {
        ReimpostaStatoBilanciamento();
        ImpostaBilanciaAttiva(true);
    }
    void TearDown() override {
        AzzeraBilanciaLivelli();
        ReimpostaStatoBilanciamento();
    }
};

// The curve rounded to hundredths, for tables of expected values.
inline std::vector<double> Centesimi(const TProfiloLoudness& curva, size_t da = 0, size_t a = SIZE_MAX) {
    std::vector<double> v;
    for (size_t w = da; w < curva.size() && w <= a; ++w) v.push_back(std::round(curva[w] * 100.0) / 100.0);
    return v;
}

}  // namespace banco_regole
