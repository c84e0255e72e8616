// The whole gain-curve chain on a real small song: the role map request, the gates and the
// order of the rules, the report.
#include <gtest/gtest.h>

#include <utility>

#include "balance/banco_regole.h"
#include "balance/brani_ruoli.h"
#include "support/file_temp.h"

namespace {

using namespace banco_regole;
using namespace brani_ruoli;

// Stems of BranoCompleto with a loudness that follows the song: each part at its level where
// it plays, silent elsewhere (250 windows).
struct TStemBrano {
    std::vector<std::string> Stem;
    TProfiliLoudness Profili;
    std::vector<int32_t> Programmi;
    std::vector<bool> Misurati;
    std::vector<double> Statici;

    void Aggiungi(int32_t canale, int32_t programma, double livello, std::initializer_list<std::pair<double, double>> tratti) {
        Stem.push_back("/tmp/brano_ch" + std::to_string(canale + 1) + ".wav");
        TProfiloLoudness p(250, -70.0);
        for (const auto& [da, a] : tratti) {
            for (size_t w = static_cast<size_t>(da * 10); w < static_cast<size_t>(a * 10) && w < p.size(); ++w) {
                p[w] = livello + ((w * 7) % 5) * 0.5;
            }
        }
        Profili.push_back(p);
        Programmi.push_back(programma);
        Misurati.push_back(true);
        Statici.push_back(0.0);
    }
};

TStemBrano StemBrano() {
    TStemBrano s;
    s.Aggiungi(0, 53, -18.0, {{0, 4}, {6, 10}, {20, 24}});
    s.Aggiungi(1, 56, -12.0, {{4.1, 5.8}});
    s.Aggiungi(2, 65, -14.0, {{10.1, 20.1}});
    s.Aggiungi(3, 33, -22.0, {{0, 24}});
    s.Aggiungi(4, 89, -16.0, {{0, 24}});
    s.Aggiungi(9, 128, -15.0, {{0, 24}});
    return s;
}

class CatenaRuoli : public BancoRegole {
protected:
    bool Calcola(const TStemBrano& s, const std::string& midi, int32_t guida, bool livellamento = true) {
        return CalcolaGuadagniRuoli({s.Stem, s.Profili, s.Programmi, s.Misurati, s.Statici, guida, livellamento}, midi,
                                    Curve, Rapporto);
    }
    CartellaTest cartella;
    TInviluppiRuoli Curve;
    std::string Rapporto;
};

TEST_F(CatenaRuoli, NoRoleMapNoCurves) {
    const TStemBrano s = StemBrano();
    Rapporto = "vecchio";
    EXPECT_FALSE(Calcola(s, cartella.file("manca.mid"), 0));
    EXPECT_EQ(Curve, TInviluppiRuoli(6));
    EXPECT_EQ(Rapporto, "");
    EXPECT_EQ(StatoMappaRuoli.ProgrammiStemRuoli, s.Programmi) << "recorded before anything can fail";
}

// With the balance switch off no rule that makes a curve runs; the report still carries the
// letters, the guide line and the closing counts.
TEST_F(CatenaRuoli, BalanceOffReportOnly) {
    const std::string midi = BranoCompleto(cartella.file("brano.mid"));
    ImpostaBilanciaAttiva(false);
    StatoRegoleVolume.LivellaStrumentiAttivo = true;
    ASSERT_TRUE(Calcola(StemBrano(), midi, 7));
    EXPECT_EQ(Curve, TInviluppiRuoli(6));
    EXPECT_EQ(Rapporto,
              "regole volume attive=*; guida muta/non renderizzata: esclusa dalla classificazione temporale dei ruoli; "
              " buchi brevi sotto 600 ms colmati: 0 finestre, rialzo massimo 0.0 dB;0 finestre classificate, 0 incerte; un "
              "solo inviluppo contestuale per parte");
    ImpostaRegoleVolume("-");
    ASSERT_TRUE(Calcola(StemBrano(), midi, 0));
    EXPECT_EQ(Rapporto, "regole volume attive=nessuna; 0 finestre classificate, 0 incerte; un solo inviluppo contestuale per parte");
}

// Rule B alone: one line per stem with a curve (not the bass, which never leads, nor the
// drums), and the closing counts over all stems. The solo mask runs whatever the letters: the
// sax's MIDI phrase holds seconds of confident accompaniment and is left out of rule G.
TEST_F(CatenaRuoli, BaseRuleReport) {
    const std::string midi = BranoCompleto(cartella.file("brano.mid"));
    ImpostaRegoleVolume("b");
    ASSERT_TRUE(Calcola(StemBrano(), midi, 0));
    EXPECT_EQ(Curve[0].size(), 250u);
    EXPECT_EQ(Curve[1].size(), 250u);
    EXPECT_TRUE(Curve[3].empty());
    EXPECT_TRUE(Curve[5].empty());
    EXPECT_EQ(Rapporto,
              "regole volume attive=B; ruoli brano_ch1.wav: 120 finestre protagonista, 0 accompagnamento, 0 risposte al "
              "canto, 0 abbellimenti brevi, 0 finestre di solo strumentale certo, 0 candidate lunghe incerte; ruoli "
              "brano_ch2.wav: 17 finestre protagonista, 0 accompagnamento, 17 risposte al canto, 0 abbellimenti brevi, 0 "
              "finestre di solo strumentale certo, 0 candidate lunghe incerte; ruoli brano_ch3.wav: 40 finestre "
              "protagonista, 60 accompagnamento, 0 risposte al canto, 0 abbellimenti brevi, 40 finestre di solo "
              "strumentale certo, 0 candidate lunghe incerte; ruoli brano_ch5.wav: 0 finestre protagonista, 240 "
              "accompagnamento, 0 risposte al canto, 0 abbellimenti brevi, 0 finestre di solo strumentale certo, 0 "
              "candidate lunghe incerte; frasi MIDI miste solo/accompagnamento escluse dalla correzione G: 1; 177 finestre "
              "classificate, 0 incerte; un solo inviluppo contestuale per parte");
}

// Every rule reports in chain order: B, D, S, H, P, M, G, I, C, then the closing line.
TEST_F(CatenaRuoli, RulesRunInChainOrder) {
    const std::string midi = BranoCompleto(cartella.file("brano.mid"));
    TStemBrano s = StemBrano();
    s.Programmi[4] = 25;  // the pad's stem heard as a guitar: rule C has a part to flatten
    StatoRegoleVolume.LivellaStrumentiAttivo = true;
    ImpostaRiferimentoVolume(3, 5.0, -3.0);
    ASSERT_TRUE(Calcola(s, midi, 0));
    const std::vector<std::string> ordine = {"regole volume attive=*; ", "ruoli brano_ch1.wav", " scarto primo piano ch1",
                                             " scarto percepito dimezzato", " buchi brevi sotto 600 ms",
                                             " riferimento volume ch4", " frasi solistiche:",
                                             " accompagnamento chitarre: offset stabile", " finestre classificate"};
    size_t prima = 0;
    for (const std::string& pezzo : ordine) {
        const size_t qui = Rapporto.find(pezzo);
        ASSERT_NE(qui, std::string::npos) << pezzo << "\n" << Rapporto;
        EXPECT_GE(qui, prima) << pezzo;
        prima = qui;
    }
    for (const TProfiloLoudness& c : Curve) {
        for (double g : c) {
            EXPECT_GE(g, -36.0);
            EXPECT_LE(g, 15.0);
        }
    }
}

// Rule P runs before rule M: the drum curve that M creates comes too late for P, so with rule
// B on (which gives the drums no curve) the pad is not held under the drums; with B off every
// stem starts from zeros and P acts.
TEST_F(CatenaRuoli, StringsRuleSeesOnlyEarlierCurves) {
    const std::string midi = BranoCompleto(cartella.file("brano.mid"));
    const TStemBrano s = StemBrano();
    ImpostaRiferimentoVolume(9, 5.0, 0.0);
    ImpostaRegoleVolume("BPM");
    ASSERT_TRUE(Calcola(s, midi, 0));
    EXPECT_EQ(Rapporto.find("archi/pad"), std::string::npos) << Rapporto;
    EXPECT_EQ(Curve[5].size(), 250u) << "rule M made the drum curve";
    ImpostaRegoleVolume("PM");
    ASSERT_TRUE(Calcola(s, midi, 0));
    EXPECT_NE(Rapporto.find("archi/pad brano_ch5.wav sotto la batteria: -"), std::string::npos) << Rapporto;
}

// The map comes from the role source when that file exists, else from the song given.
TEST_F(CatenaRuoli, RoleSourceFirst) {
    const std::string midi = BranoCompleto(cartella.file("brano.mid"));
    const std::string vuoto = ScriviCanzone(cartella.file("vuoto.mid"), {Parte(0, 0, {{0.0, 1.0, 60}})});
    ImpostaRegoleVolume("B");
    ImpostaSorgenteRuoli(vuoto);
    ASSERT_TRUE(Calcola(StemBrano(), midi, 0));
    EXPECT_EQ(StatoMappaRuoli.MappaRuoli[0].size(), 3u);
    ImpostaSorgenteRuoli(cartella.file("non_ce.mid"));
    ASSERT_TRUE(Calcola(StemBrano(), midi, 0));
    EXPECT_EQ(StatoMappaRuoli.MappaRuoli[0].size(), 25u);
}

}  // namespace
