#include "balance/regola_q.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "balance/banco_regole.h"
#include "balance/brani_ruoli.h"
#include "platform/file_binario.h"
#include "support/file_temp.h"

namespace {

using namespace banco_regole;

constexpr double kMargine = 0.82785;

std::string Leggi(const std::string& percorso) {
    std::vector<uint8_t> b;
    return platform::LeggiFileBinario(percorso, b) ? std::string(b.begin(), b.end()) : std::string("(nessun file)");
}

class RegolaQ : public BancoRegole {
protected:
    bool Calcola() { return CalcolaLimitiPicchiAcustici(Stem, Profili, Curve, Rapporto); }
    void Aggiungi(int32_t canale, TProfiloLoudness profilo) {
        Stem.push_back("/x/brano_ch" + std::to_string(canale + 1) + ".wav");
        Profili.push_back(std::move(profilo));
    }
    std::vector<std::string> Stem;
    TProfiliLoudness Profili;
    TInviluppiRuoli Curve;
    std::string Rapporto;
};

TEST_F(RegolaQ, NoDrumReference) {
    Aggiungi(0, Costante(50, -10.0));
    Aggiungi(9, {});
    StatoMappaRuoli.UltimoTettoPicchi = {1.0};
    EXPECT_FALSE(Calcola());
    EXPECT_EQ(Rapporto, "regola Q limita picchi canali (idx1/idx2): batteria di riferimento non renderizzata; nessuna modifica; ");
    EXPECT_EQ(Curve, (TInviluppiRuoli{Costante(50, 0.0), {}}));
    EXPECT_TRUE(StatoMappaRuoli.UltimoTettoPicchi.empty());

    Profili[1] = Costante(50, -70.0);
    EXPECT_FALSE(Calcola());
    EXPECT_EQ(Rapporto,
              "regola Q limita picchi canali (idx1/idx2): nessun livello batteria utilizzabile come riferimento; nessuna "
              "modifica; ");
    EXPECT_TRUE(StatoMappaRuoli.UltimoTettoPicchi.empty());
    CartellaTest cartella;
    SalvaVerificaPicchiDopo(cartella.file("dopo.tsv"), Stem, Profili, Profili);
    EXPECT_FALSE(std::filesystem::exists(cartella.file("dopo.tsv")));
}

// Drums steady at -20 dB: the ceiling is -20 + 0.83 dB everywhere. One window 10 dB over it
// is cut -9.17 dB on the windows around it (look-ahead), reached 3 dB per window before and
// left 1.5 dB per window after; a stem that stays under the ceiling is not touched.
TEST_F(RegolaQ, SingleLoudWindow) {
    Aggiungi(9, Costante(400, -20.0));
    TProfiloLoudness p(400, -30.0);
    p[100] = -10.0;
    Aggiungi(0, p);
    Aggiungi(1, Costante(400, -20.0 + kMargine - 0.01));
    ASSERT_TRUE(Calcola());
    const TProfiloLoudness& c = Curve[1];
    const double picco = -20.0 + kMargine + 10.0;  // -9.17215
    const std::vector<std::pair<size_t, double>> attese = {
        {93, 0.0},          {94, picco + 9.0},  {95, picco + 6.0}, {96, picco + 3.0}, {97, picco},
        {101, picco},        {102, picco + 1.5}, {103, picco + 3.0}, {107, picco + 9.0}, {108, 0.0}};
    for (const auto& [w, g] : attese) EXPECT_NEAR(c[w], g, 1e-9) << w;
    EXPECT_EQ(Curve[2], Costante(400, 0.0));
    EXPECT_EQ(Curve[0], Costante(400, 0.0)) << "the drums are never cut";
    EXPECT_EQ(Rapporto,
              "regola Q limita picchi canali (idx1/idx2): limitatore dinamico per canale, 110% d'ampiezza della mediana "
              "globale batteria ch10; 1 canali limitati, 14 finestre da 100 ms ridotte, massimo 9.2 dB; nessuna somma fra "
              "canali, batteria non attenuata, nessun rialzo; tetto sempre sulla mediana globale (nessuna sezione in cui "
              "salgono insieme); intro non rilevata (nessun ingresso batteria entro il 25% del brano); ");
    EXPECT_EQ(StatoMappaRuoli.UltimoTettoPicchi, std::vector<double>(41, -20.0));
}

// Drums entering at 4 s mark an intro: its ceiling 4 dB lower, ramping back over its last 2 s.
// An intro under 3 s, or beyond a quarter of the song, is ignored.
TEST_F(RegolaQ, Intro) {
    const struct {
        size_t Ingresso;
        int32_t Intro;
    } casi[] = {{40, 40}, {20, 0}, {150, 0}};
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.Ingresso);
        Stem.clear();
        Profili.clear();
        TProfiloLoudness batteria(400, -20.0);
        for (size_t w = 0; w < caso.Ingresso; ++w) batteria[w] = -70.0;
        Aggiungi(9, batteria);
        Aggiungi(0, Costante(400, -22.0));
        Calcola();
        const TProfiloLoudness& c = Curve[1];
        if (caso.Intro == 0) {
            EXPECT_EQ(c, Costante(400, 0.0));
            EXPECT_NE(Rapporto.find("intro non rilevata"), std::string::npos);
            continue;
        }
        EXPECT_NEAR(c[10], -20.0 + kMargine - 4.0 + 22.0, 1e-9);
        EXPECT_NEAR(c[22], -20.0 + kMargine - (40.0 - 21.0) * 0.2 + 22.0, 1e-9) << "the ramp, one window ahead";
        EXPECT_DOUBLE_EQ(c[27], 0.0);
        EXPECT_NE(Rapporto.find("intro fino a 4.0 s: tetto -4 dB con rampa 2 s; "), std::string::npos) << Rapporto;
    }
}

// Where drums and at least two parts rise together the ceiling follows them (here by 4 dB),
// so the parts are not cut there.
TEST_F(RegolaQ, CeilingRaisedWhereAllRise) {
    TProfiloLoudness batteria(600, -20.0);
    TProfiloLoudness parte(600, -25.0);
    for (size_t w = 400; w < 600; ++w) {
        batteria[w] = -16.0;
        parte[w] = -18.0;
    }
    Aggiungi(9, batteria);
    Aggiungi(0, parte);
    Aggiungi(1, parte);
    Calcola();
    EXPECT_DOUBLE_EQ(Curve[1][500], 0.0);
    EXPECT_NE(Rapporto.find(" secondi (max +4.0 dB) dove batteria e canali salgono insieme; "), std::string::npos) << Rapporto;
    StatoMappaRuoli.UltimoTettoPicchi.clear();
    Profili.pop_back();  // one part is not enough to lift the ceiling
    Stem.pop_back();
    Calcola();
    EXPECT_NEAR(Curve[1][500], -20.0 + kMargine + 18.0, 1e-9);
}

// With rule G a certain solo gets 4.5 dB more room; without it, none.
TEST_F(RegolaQ, CertainSolosWithRuleG) {
    for (const char* regole : {"*", "Q"}) {
        SCOPED_TRACE(regole);
        ImpostaRegoleVolume(regole);
        Stem.clear();
        Profili.clear();
        Aggiungi(9, Costante(100, -20.0));
        Aggiungi(2, Costante(100, -17.0));
        for (TRuoliCanale& r : StatoMappaRuoli.MappaRuoli) r.assign(10, TRuoloLocale{});
        for (size_t s = 0; s < 10; ++s) StatoMappaRuoli.MappaRuoli[2][s] = Solo();
        Calcola();
        EXPECT_NEAR(Curve[1][50], std::string(regole) == "*" ? 0.0 : -20.0 + kMargine + 17.0, 1e-9);
    }
}

// A plucked guitar (by the programs of the last gain-curve run) gets one cut per phrase: the
// loud phrase is brought to 1.5 dB over the typical level of the long phrases (-24 dB here).
TEST_F(RegolaQ, PluckedGuitarCutPerPhrase) {
    Aggiungi(9, Costante(300, -20.0));
    TProfiloLoudness chitarra(300, -70.0);
    for (size_t w = 0; w < 50; ++w) chitarra[w] = -24.0;
    for (size_t w = 70; w < 120; ++w) chitarra[w] = -24.0;
    for (size_t w = 140; w < 190; ++w) chitarra[w] = -10.0;
    Aggiungi(0, chitarra);
    StatoMappaRuoli.ProgrammiStemRuoli = {128, 25};
    Calcola();
    const double livello = -20.0 + kMargine;  // of the loud phrase after its own cut
    const double taglio = (-20.0 + kMargine + 10.0) - (livello - (-24.0) - 1.5);
    EXPECT_NEAR(Curve[1][160], taglio, 1e-9);
    EXPECT_DOUBLE_EQ(Curve[1][25], 0.0);
    EXPECT_NEAR(Curve[1][136], taglio + 3.0, 1e-9) << "attack before the look-ahead";
    EXPECT_NE(Rapporto.find("chitarre pizzicate (1 canali): taglio costante per frase invece del limitatore a finestre (1 "
                            "frasi piu' forti della mediana abbassate); "),
              std::string::npos)
        << Rapporto;
    // With fewer than two long phrases each keeps the median of its own cuts.
    for (size_t w = 0; w < 120; ++w) Profili[1][w] = -70.0;
    Calcola();
    EXPECT_NEAR(Curve[1][160], -20.0 + kMargine + 10.0, 1e-9);
}

class RapportiQ : public RegolaQ {
protected:
    CartellaTest cartella;
};

// Per MIDI phrase of every stem: the sustained peak against the phrase median and the
// suggested static cut; phrases with 4 valid windows or fewer give no row.
TEST_F(RapportiQ, SustainedPeaksPerPhrase) {
    const std::string midi = brani_ruoli::BranoCompleto(cartella.file("brano.mid"));
    TProfiloLoudness guida(250, -70.0);
    for (size_t w = 0; w < 40; ++w) guida[w] = w >= 10 && w < 20 ? -14.0 : -20.0;
    for (size_t w = 60; w < 64; ++w) guida[w] = -20.0;
    Aggiungi(0, guida);
    Aggiungi(1, {});
    const std::string tsv = cartella.file("picchi.tsv");
    SalvaRapportoPicchiSostenuti(tsv, midi, Stem, Profili);
    EXPECT_EQ(Leggi(tsv),
              "# Misura picchi sostenuti per frase MIDI, senza classificare solista/accompagnamento.\n"
              "# Il taglio suggerito e statico sull intera frase: nessuna automazione durante la frase.\n"
              "inizio_sec\tfine_sec\tcanale\tfinestre\tmediana_frase_db\tP90_sostenuto_db\tpicco_vs_mediana_pct\t"
              "taglio_suggerito_db\n"
              "0.0\t4.2\t1\t40\t-20.00\t-14.00\t199.5\t-5.17\n");
    SalvaRapportoPicchiSostenuti(cartella.file("senza.tsv"), cartella.file("manca.mid"), Stem, Profili);
    EXPECT_FALSE(std::filesystem::exists(cartella.file("senza.tsv")));
}

// After Q: one summary row per channel (the last stem's first, right under the header) and
// one row per stretch still above 112 % of the ceiling, the last one open to the end.
TEST_F(RapportiQ, CheckAfterQ) {
    Aggiungi(9, Costante(20, -20.0));
    TProfiloLoudness prima(20, -20.0);
    TProfiloLoudness dopo(20, -20.0);
    for (size_t w = 10; w < 20; ++w) prima[w] = -15.0;
    for (size_t w = 10; w < 15; ++w) dopo[w] = -18.0;
    for (size_t w = 15; w < 18; ++w) dopo[w] = -19.5;
    for (size_t w = 18; w < 20; ++w) dopo[w] = -18.5;
    Aggiungi(1, prima);
    Aggiungi(2, Costante(20, -20.0));
    ASSERT_TRUE(Calcola());
    TProfiliLoudness dopoQ = Profili;
    dopoQ[1] = dopo;
    const std::string tsv = cartella.file("dopo.tsv");
    SalvaVerificaPicchiDopo(tsv, Stem, Profili, dopoQ);
    EXPECT_EQ(Leggi(tsv),
              "# Verifica dopo Q: livello di ogni canale in % d'ampiezza della mediana batteria (100% = batteria). "
              "Tolleranza di misura 112%.\n"
              "# Righe CANALE = riepilogo; righe TRATTO = intervalli consecutivi ancora sopra il 112% dopo la correzione.\n"
              "tipo\tcanale\tinizio_sec\tfine_sec\tfinestre_attive\tsopra110_prima\tsopra110_dopo\tmediana_dopo_pct\t"
              "max_dopo_pct\n"
              "CANALE\t3\t\t\t20\t0\t0\t100\t100\n"
              "CANALE\t2\t\t\t20\t10\t7\t106\t126\n"
              "TRATTO\t2\t1.0\t1.5\t\t\t\t\t126\n"
              "TRATTO\t2\t1.8\t2.0\t\t\t\t\t119\n");
}

}  // namespace
