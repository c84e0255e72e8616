// Rules D, S, H and M on small profiles.
#include <gtest/gtest.h>

#include <cmath>

#include "balance/banco_regole.h"

namespace {

using namespace banco_regole;

const double kExtra10 = 10.0 * std::log2(1.2) - 10.0;  // -7.3697: half the perceived excess of 10 dB, at most 20 %
const double kExtra2 = 10.0 * std::log2(1.0 + (std::pow(2.0, 0.2) - 1.0) * 0.5) - 2.0;  // -0.9654

// A part of channel 2 that accompanies, a loud passage 10 dB above the median of two other
// accompaniment parts (windows 20..39) after a passage 2 dB above (16..19).
TBanco PrimoPiano(int32_t programma = 0) {
    TBanco b(8);
    TProfiloLoudness p(80, -30.0);
    for (size_t w = 16; w < 20; ++w) p[w] = -28.0;
    for (size_t w = 20; w < 40; ++w) p[w] = -20.0;
    b.Aggiungi(1, p, programma);
    b.Aggiungi(2, Costante(80, -30.0), 0);
    b.Aggiungi(3, Costante(80, -30.0), 48);
    for (int32_t c : {1, 2, 3}) b.Ruoli(c, 0, 7, Accompagna());
    b.Curve[0] = Costante(80, 0.0);
    return b;
}

using RegolaD = BancoRegole;

// The loud passage ends 2.63 dB (20 % louder) over its reference: an extra cut of -7.37 dB.
// The cut may start early (4 dB per window back) but never deeper than the window's own
// excess, and comes back 0.5 dB per window after the passage.
TEST_F(RegolaD, HalvesThePerceivedExcess) {
    TBanco b = PrimoPiano();
    TContestoRuoli x = b.Contesto();
    RegolaScartoPrimoPiano(x);
    const TProfiloLoudness& c = b.Curve[0];
    EXPECT_NEAR(c[15], 0.0, 1e-12);
    EXPECT_NEAR(c[16], kExtra2, 1e-9);
    EXPECT_NEAR(c[18], kExtra2, 1e-9);
    EXPECT_NEAR(c[19], -2.0, 1e-9) << "anticipation, limited by the 2 dB excess of the window";
    EXPECT_NEAR(c[20], kExtra10, 1e-9);
    EXPECT_NEAR(c[39], kExtra10, 1e-9);
    for (size_t k = 1; k <= 14; ++k) EXPECT_NEAR(c[39 + k], kExtra10 + 0.5 * k, 1e-9) << k;
    EXPECT_NEAR(c[54], 0.0, 1e-12);
    EXPECT_EQ(b.Rapporto,
              " scarto primo piano ch2: 80 attive, 80 con riferimento, 24 sopra riferimento, 38 corrette, taglio aggiuntivo "
              "massimo 7.4 dB; scarto percepito dimezzato: 38 finestre, rilievo massimo stimato 23% dove verificabile;");
    EXPECT_EQ(b.Curve[1], TProfiloLoudness{}) << "stems without a curve stay without";
}

TEST_F(RegolaD, StringsLoseTheWholeExcess) {
    TBanco b = PrimoPiano(49);
    TContestoRuoli x = b.Contesto();
    RegolaScartoPrimoPiano(x);
    EXPECT_NEAR(b.Curve[0][30], -10.0, 1e-9);
    EXPECT_NEAR(b.Curve[0][17], -2.0, 1e-9);
}

// No cut for the guide, the drums, base seconds, flagged seconds; a confident lead is heard
// against the power sum of the others (-26.99 dB), not their median.
TEST_F(RegolaD, WindowsLeftAlone) {
    const struct {
        const char* Nome;
        TRuoloLocale Ruolo;
        int32_t Canale;
        int32_t Guida;
        double Taglio;
    } casi[] = {
        {"guide channel", Accompagna(), 1, 1, 0.0},
        {"drums", Accompagna(), 9, -1, 0.0},
        {"base second", Base(), 1, -1, 0.0},
        {"embellishment", Abbellimento(), 1, -1, 0.0},
        {"certain solo", Solo(), 1, -1, 0.0},
        {"long candidate", Candidato(), 1, -1, 0.0},
        {"uncertain", Incerto(), 1, -1, kExtra10},
        {"confident lead", Guida(), 1, -1, 10.0 * std::log2(1.2) - (10.0 - 10.0 * std::log10(2.0))},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        TBanco b = PrimoPiano();
        if (caso.Canale != 1) {
            b.Stem[0] = "dir/parte_ch" + std::to_string(caso.Canale + 1) + ".wav";
            b.Ruoli(caso.Canale, 0, 7, caso.Ruolo);
        }
        b.Ruoli(1, 0, 7, caso.Canale == 1 ? caso.Ruolo : Accompagna());
        b.Guida = caso.Guida;
        TContestoRuoli x = b.Contesto();
        RegolaScartoPrimoPiano(x);
        EXPECT_NEAR(b.Curve[0][30], caso.Taglio, 1e-3);
    }
}

using RegolaS = BancoRegole;

// A sustained part under the other accompaniment (its median at -20 dB) is raised towards
// 10 log2(0.9) dB under it, 0.3 dB per window, at most +3 dB in all for an uncertain part, +6
// for a confident accompaniment; strings only to 10 log2(0.6) dB under it. One other part is
// not enough.
TEST_F(RegolaS, RaisesSunkenAccompaniment) {
    const struct {
        const char* Nome;
        TRuoloLocale Ruolo;
        int32_t Programma;
        double Livello;
        double Curva;
        double Rialzo;
    } casi[] = {
        {"uncertain, capped at +3 with its curve", Incerto(), 0, -40.0, 1.0, 2.0},
        {"confident accompaniment, capped at +6", Accompagna(), 0, -40.0, 0.0, 6.0},
        {"near the median already", Accompagna(), 0, -21.0, 0.0, 21.0 - 20.0 + 10.0 * std::log2(0.9)},
        {"strings to 60 %", Accompagna(), 49, -30.0, 0.0, 10.0 + 10.0 * std::log2(0.6)},
        {"above the median: nothing", Incerto(), 0, -19.0, 0.0, 0.0},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        TBanco b(6);
        b.Aggiungi(1, Costante(60, caso.Livello), caso.Programma);
        b.Aggiungi(2, Costante(60, -22.0), 0);
        b.Aggiungi(3, Costante(60, -20.0), 0);
        b.Aggiungi(4, Costante(60, -18.0), 0);
        b.Ruoli(1, 0, 5, caso.Ruolo);
        for (int32_t c : {2, 3, 4}) b.Ruoli(c, 0, 5, Accompagna());
        b.Curve[0] = Costante(60, caso.Curva);
        TContestoRuoli x = b.Contesto();
        RegolaMinimoAccompagnamento(x);
        const TProfiloLoudness& c = b.Curve[0];
        EXPECT_NEAR(c[30] - caso.Curva, std::max(0.0, caso.Rialzo), 1e-9);
        for (size_t w = 1; w < c.size(); ++w) EXPECT_LE(std::fabs(c[w] - c[w - 1]), 0.3 + 1e-9) << w;
        EXPECT_NEAR(c[0], caso.Curva + std::min(0.3, std::max(0.0, caso.Rialzo)), 1e-9) << "ramped in";
    }
}

TEST_F(RegolaS, NeedsTwoOtherAccompanimentParts) {
    TBanco b(4);
    b.Aggiungi(1, Costante(40, -40.0), 0);
    b.Aggiungi(2, Costante(40, -20.0), 0);
    b.Aggiungi(3, Costante(40, -20.0), 0);
    b.Ruoli(1, 0, 3, Accompagna());
    b.Ruoli(2, 0, 3, Accompagna());
    b.Ruoli(3, 0, 3, Guida());  // a lead is no accompaniment reference
    b.Curve[0] = Costante(40, 0.0);
    TContestoRuoli x = b.Contesto();
    RegolaMinimoAccompagnamento(x);
    EXPECT_EQ(b.Curve[0], Costante(40, 0.0));
    EXPECT_EQ(b.Rapporto, "");
    b.Ruoli(3, 0, 3, Accompagna());
    TContestoRuoli y = b.Contesto();
    RegolaMinimoAccompagnamento(y);
    EXPECT_EQ(b.Rapporto,
              " minimo accompagnamento ch2: 40 finestre sostenute, rialzo massimo 6.0 dB, 40 finestre sotto obiettivo per "
              "raccordo/limite;");
}

// Rule H closes every dip up to 5 windows wide; a dip at the start is closed, one that reaches
// the end of the curve is not; not-a-number values are left alone.
TEST(RegolaH, ShortDipsFilled) {
    const auto curva = [](size_t n, size_t da, size_t largo) {
        TProfiloLoudness c(n, 0.0);
        for (size_t w = da; w < da + largo; ++w) c[w] = -10.0;
        return c;
    };
    const struct {
        const char* Nome;
        TProfiloLoudness Curva;
        TProfiloLoudness Attesa;
        const char* Riga;
    } casi[] = {
        {"5 windows", curva(20, 5, 5), TProfiloLoudness(20, 0.0),
         " buchi brevi sotto 600 ms colmati: 5 finestre, rialzo massimo 10.0 dB;"},
        {"6 windows", curva(20, 5, 6), curva(20, 5, 6), " buchi brevi sotto 600 ms colmati: 0 finestre, rialzo massimo 0.0 dB;"},
        {"at the start", curva(20, 0, 3), TProfiloLoudness(20, 0.0),
         " buchi brevi sotto 600 ms colmati: 3 finestre, rialzo massimo 10.0 dB;"},
        {"at the end", curva(20, 17, 3), curva(20, 17, 3),
         " buchi brevi sotto 600 ms colmati: 0 finestre, rialzo massimo 0.0 dB;"},
        {"6 windows only", curva(6, 2, 2), curva(6, 2, 2), " buchi brevi sotto 600 ms colmati: 0 finestre, rialzo massimo 0.0 dB;"},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        TInviluppiRuoli curve = {caso.Curva, {}};
        std::string rapporto;
        RegolaBuchiBrevi(curve, rapporto);
        EXPECT_EQ(curve[0], caso.Attesa);
        EXPECT_EQ(rapporto, caso.Riga);
    }
    TInviluppiRuoli nan = {curva(20, 5, 3)};
    nan[0][6] = std::nan("");
    std::string rapporto;
    RegolaBuchiBrevi(nan, rapporto);
    EXPECT_TRUE(std::isnan(nan[0][6]));
    EXPECT_EQ(nan[0][5], 0.0);
    EXPECT_EQ(nan[0][7], 0.0);
}

using RegolaM = BancoRegole;

// A reference of -6 dB where the stem measures -20 dB asks for -26 dB everywhere: the louder
// part later in the song (-10 dB) is cut 16 dB, reached 4 dB per window ahead of it.
TEST_F(RegolaM, ReferenceIsACeilingForTheWholeSong) {
    TBanco b(6);
    TProfiloLoudness p(60, -20.0);
    for (size_t w = 30; w < 60; ++w) p[w] = -10.0;
    b.Aggiungi(0, p, 0);
    b.Aggiungi(9, p, 128);  // a drum stem without a curve gets one
    b.Curve[0] = Costante(60, 0.0);
    ImpostaRiferimentoVolume(0, 1.0, -6.0);
    ImpostaRiferimentoVolume(9, 1.0, -6.0);
    TContestoRuoli x = b.Contesto();
    RegolaRiferimentoVolume(x);
    for (const TProfiloLoudness* c : {&b.Curve[0], &b.Curve[1]}) {
        ASSERT_EQ(c->size(), 60u);
        EXPECT_NEAR((*c)[0], -6.0, 1e-12);
        EXPECT_NEAR((*c)[27], -6.0, 1e-12);
        EXPECT_NEAR((*c)[28], -8.0, 1e-12);
        EXPECT_NEAR((*c)[29], -12.0, 1e-12);
        EXPECT_NEAR((*c)[30], -16.0, 1e-12);
        EXPECT_NEAR((*c)[59], -16.0, 1e-12);
    }
    EXPECT_EQ(b.Rapporto,
              " riferimento volume ch1 a 1.00s: livello -26.0 dB, 60 finestre, taglio aggiuntivo massimo 16.0 dB; "
              "riferimento volume ch10 a 1.00s: livello -26.0 dB, 60 finestre, taglio aggiuntivo massimo 16.0 dB;");
}

TEST_F(RegolaM, PassageThatCannotBeMeasured) {
    TBanco b(6);
    TProfiloLoudness p(60, -20.0);
    for (size_t w = 8; w < 60; ++w) p[w] = -70.0;
    b.Aggiungi(2, p, 0);
    ImpostaRiferimentoVolume(2, 1.0, -6.0);  // windows 5..15: only 5, 6, 7 audible
    TContestoRuoli x = b.Contesto();
    RegolaRiferimentoVolume(x);
    // Cut 6 dB where it sounds, released 0.5 dB per window into the silence after.
    EXPECT_EQ(b.Rapporto, " riferimento volume ch3 a 1.00s: livello -26.0 dB, 19 finestre, taglio aggiuntivo massimo 6.0 dB;");
    b.Profili[0][7] = -70.0;
    b.Rapporto.clear();
    b.Curve[0].clear();
    TContestoRuoli y = b.Contesto();
    RegolaRiferimentoVolume(y);
    EXPECT_EQ(b.Rapporto, " riferimento volume ch3 non applicato: passaggio non misurabile;");
    EXPECT_TRUE(b.Curve[0].empty());
}

}  // namespace
