// Rules I and C on small profiles.
#include <gtest/gtest.h>

#include <cmath>

#include "balance/banco_regole.h"

namespace {

using namespace banco_regole;

const double kObiettivo = 20.0 * std::log10(1.1);

// A flute whose seconds 1..3 are a long uncertain solo candidate inside a MIDI phrase of
// 0.5..4.2 s (windows 5..44 with the 0.25 s tail), over an accompaniment at -20 dB; the flute
// sounds in windows 10..44 at the given level.
TBanco Candidato(double livello, size_t udibiliCandidate = 30) {
    TBanco b(6);
    TProfiloLoudness p(60, -70.0);
    for (size_t w = 10; w < 10 + udibiliCandidate; ++w) p[w] = livello;
    for (size_t w = 40; w < 45; ++w) p[w] = livello;
    b.Aggiungi(1, p, 73);
    b.Aggiungi(2, Costante(60, -20.0), 0);
    b.Ruoli(1, 0, 5, Incerto());
    b.Ruoli(1, 1, 3, banco_regole::Candidato());
    b.Ruoli(2, 0, 5, Accompagna());
    b.Frasi[1] = {{0.5, 4.2}};
    b.Curve = {Costante(60, -3.0), Costante(60, 0.0)};
    return b;
}

TContestoRuoli Esegui(TBanco& b) {
    TContestoRuoli x = b.Contesto();
    x.MedianaBatteria = -25.0;
    RegolaCandidatiIncerti(x);
    return x;
}

using RegolaI = BancoRegole;

// 25 audible candidate windows or more: 0 dB over the whole MIDI phrase; 24: untouched. A
// group never raised: at 110 % of the reference or under it stays at 0 dB.
TEST_F(RegolaI, LongCandidateAtTheAuthorsLevel) {
    const struct {
        size_t Udibili;
        double Atteso;
        const char* Riga;
    } casi[] = {
        {30, 0.0,
         " candidati solistici incerti lunghi: 1 frasi in 0 gruppi, solo attenuazione comune se il picco sostenuto supera "
         "110% del riferimento locale (accompagnamento/batteria); nessun rialzo; inviluppo originale stabile nella frase;"},
        {25, 0.0,
         " candidati solistici incerti lunghi: 1 frasi in 0 gruppi, solo attenuazione comune se il picco sostenuto supera "
         "110% del riferimento locale (accompagnamento/batteria); nessun rialzo; inviluppo originale stabile nella frase;"},
        {24, -3.0, ""},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.Udibili);
        TBanco b = Candidato(-20.0, caso.Udibili);
        Esegui(b);
        EXPECT_DOUBLE_EQ(b.Curve[0][5], caso.Atteso) << "start of the phrase";
        EXPECT_DOUBLE_EQ(b.Curve[0][20], caso.Atteso);
        EXPECT_DOUBLE_EQ(b.Curve[0][44], caso.Atteso) << "0.25 s after the phrase";
        EXPECT_DOUBLE_EQ(b.Curve[0][4], -3.0);
        EXPECT_DOUBLE_EQ(b.Curve[0][45], -3.0);
        EXPECT_EQ(b.Rapporto, caso.Riga);
    }
}

// 5 dB over the accompaniment: a common cut bringing the sustained peak to 110 %; after the
// last pass of the chain the cut stays only where the phrase is not itself a candidate.
TEST_F(RegolaI, CommonCutAboveTheCeiling) {
    TBanco b = Candidato(-15.0);
    TContestoRuoli x = Esegui(b);
    EXPECT_NEAR(b.Curve[0][20], kObiettivo - 5.0, 1e-9);
    EXPECT_NEAR(b.Curve[0][42], kObiettivo - 5.0, 1e-9);
    EXPECT_DOUBLE_EQ(b.Curve[0][7], 0.0) << "silent windows of the phrase are not cut";
    EXPECT_NE(b.Rapporto.find("1 frasi in 1 gruppi"), std::string::npos);
    CandidatiLunghiAZero(x);
    EXPECT_DOUBLE_EQ(b.Curve[0][20], 0.0);
    EXPECT_NEAR(b.Curve[0][42], kObiettivo - 5.0, 1e-9);
}

TEST_F(RegolaI, MixedPhraseExcluded) {
    TBanco b = Candidato(-15.0);
    b.Ruoli(1, 0, 0, Accompagna());  // windows 5..9 of the phrase: confident accompaniment
    Esegui(b);
    EXPECT_DOUBLE_EQ(b.Curve[0][20], -3.0);
    EXPECT_EQ(b.Rapporto, "frasi MIDI incerte miste con accompagnamento certo escluse dal tetto I: 1; ");
    TBanco r = Candidato(-15.0);
    ImpostaRiferimentoVolume(1, 1.0, 0.0);
    Esegui(r);
    EXPECT_DOUBLE_EQ(r.Curve[0][20], -3.0) << "a manual reference keeps the part out";
}

using RegolaC = BancoRegole;

// A guitar that plays 2 s, rests, then plays 5 s: the first stretch is too short; the second
// gets the median of its audible windows' gains wherever it sounds.
TEST_F(RegolaC, OneGainPerStretch) {
    TBanco b(8);
    TProfiloLoudness p(80, -20.0);
    p[50] = -70.0;
    b.Aggiungi(1, p, 25);
    b.Ruoli(1, 0, 1, Accompagna());
    b.Ruoli(1, 3, 7, Guida());
    for (size_t w = 0; w < 80; ++w) b.Curve[0].push_back(0.1 * static_cast<double>(w) - 5.0);
    const TProfiloLoudness prima = b.Curve[0];
    TContestoRuoli x = b.Contesto();
    RegolaChitarre(x);
    for (size_t w = 0; w < 30; ++w) EXPECT_DOUBLE_EQ(b.Curve[0][w], prima[w]) << w;
    for (size_t w = 30; w < 80; ++w) EXPECT_DOUBLE_EQ(b.Curve[0][w], w == 50 ? prima[50] : prima[55]) << w;
    EXPECT_EQ(b.Rapporto, " accompagnamento chitarre: offset stabile in 1 frasi/49 finestre; ");

    for (int caso = 0; caso < 2; ++caso) {
        TBanco c(8);
        c.Aggiungi(1, p, caso == 0 ? 25 : 0);
        c.Ruoli(1, 0, 7, Accompagna());
        c.Curve[0] = prima;
        if (caso == 1) c.Programmi.clear();
        if (caso == 0) ImpostaRiferimentoVolume(1, 1.0, 0.0);
        TContestoRuoli y = c.Contesto();
        RegolaChitarre(y);
        EXPECT_EQ(c.Curve[0], prima) << caso;
        AzzeraRiferimentiVolume();
    }
}

}  // namespace
