// Rules F, A, P, T and E on small profiles.
#include <gtest/gtest.h>

#include "balance/banco_regole.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"

namespace {

using namespace banco_regole;

using RegolaF = BancoRegole;

// Accompaniment and uncertain windows stay within 4 dB under and 3 dB over the part's median
// gain (-2 dB here); lead windows keep theirs. Fewer than 20 audible windows: nothing.
TEST_F(RegolaF, BandAroundTheMedianGain) {
    TBanco b(4);
    b.Aggiungi(1, Costante(40, -20.0), 0);
    b.Ruoli(1, 0, 2, Accompagna());
    b.Ruoli(1, 1, 1, Incerto());
    b.Ruoli(1, 3, 3, Guida());
    b.Curve[0] = Costante(40, -2.0);
    b.Curve[0][5] = -9.0;
    b.Curve[0][15] = 3.0;
    b.Curve[0][35] = -9.0;
    TContestoRuoli x = b.Contesto();
    RegolaFasciaAccompagnamento(x);
    EXPECT_DOUBLE_EQ(b.Curve[0][5], -6.0);
    EXPECT_DOUBLE_EQ(b.Curve[0][15], 1.0) << "uncertain second";
    EXPECT_DOUBLE_EQ(b.Curve[0][35], -9.0) << "lead second";

    for (size_t w = 19; w < 40; ++w) b.Profili[0][w] = -70.0;  // 19 audible windows left
    b.Curve[0][5] = -9.0;
    TContestoRuoli y = b.Contesto();
    RegolaFasciaAccompagnamento(y);
    EXPECT_DOUBLE_EQ(b.Curve[0][5], -9.0);
}

using RegolaA = BancoRegole;

// A keyboard part whose level sinks 10 dB under its median (the first 40 windows at -20 dB,
// then 20 at -30) is raised by at most 6 dB where no other harmonic part plays; bass and drums
// do not count as company, a guitar does unless it is base.
TEST_F(RegolaA, IsolatedHarmonicPartRaised) {
    const struct {
        const char* Nome;
        int32_t Programma;  // of the companion on channel 3, -1 for none
        TRuoloLocale Ruolo;
        double Quieto;
        double Atteso;
    } casi[] = {
        {"bass and drums only", -1, Accompagna(), -30.0, 6.0},
        {"a guitar with it", 25, Accompagna(), -30.0, 0.0},
        {"a guitar that is base", 25, Base(), -30.0, 6.0},
        {"a second keyboard", 4, Incerto(), -30.0, 0.0},
        {"a smaller dip", -1, Accompagna(), -22.5, 1.5},
        {"within a dB", -1, Accompagna(), -20.5, 0.0},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        TBanco b(6);
        TProfiloLoudness p(60, -20.0);
        for (size_t w = 40; w < 60; ++w) p[w] = caso.Quieto;
        b.Aggiungi(1, p, 4);
        b.Aggiungi(2, Costante(60, -20.0), 33);
        b.Aggiungi(9, Costante(60, -20.0), 128);
        b.Ruoli(1, 0, 5, Accompagna());
        b.Ruoli(2, 0, 5, Accompagna());
        b.Ruoli(9, 0, 5, Base());
        if (caso.Programma >= 0) {
            b.Aggiungi(3, Costante(60, -20.0), caso.Programma);
            b.Ruoli(3, 4, 5, caso.Ruolo);
        }
        b.Curve[0] = Costante(60, 0.0);
        TContestoRuoli x = b.Contesto();
        RegolaArmonicoIsolato(x);
        EXPECT_NEAR(b.Curve[0][50], caso.Atteso, 1e-12);
        EXPECT_DOUBLE_EQ(b.Curve[0][10], 0.0);
    }
    // Pads and basses are never raised by this rule.
    for (int32_t programma : {89, 34}) {
        TBanco b(6);
        TProfiloLoudness p(60, -20.0);
        for (size_t w = 40; w < 60; ++w) p[w] = -30.0;
        b.Aggiungi(1, p, programma);
        b.Ruoli(1, 0, 5, Accompagna());
        b.Curve[0] = Costante(60, 0.0);
        TContestoRuoli x = b.Contesto();
        RegolaArmonicoIsolato(x);
        EXPECT_EQ(b.Curve[0], Costante(60, 0.0)) << programma;
    }
}

using RegolaP = BancoRegole;

// Strings and pads, as heard with their curve, at least 3 dB under the drums' median (-20 dB):
// 2 dB over it costs 5 dB, 10 dB over it the largest cut of 12, without a lower limit on the
// curve.
TEST_F(RegolaP, StringsUnderTheDrums) {
    const struct {
        double Livello;
        double Curva;
        double Atteso;
        const char* Riga;
    } casi[] = {
        {-18.0, 0.0, -5.0, "archi/pad parte_ch2.wav sotto la batteria: -5.0 dB; "},
        {20.0, -30.0, -42.0, "archi/pad parte_ch2.wav sotto la batteria: -12.0 dB; "},
        {-23.0, 0.0, 0.0, ""},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.Livello);
        TBanco b(3);
        b.Aggiungi(1, Costante(30, caso.Livello), 89);
        b.Aggiungi(9, Costante(30, -20.0), 128);
        b.Curve[0] = Costante(30, caso.Curva);
        b.Curve[1] = Costante(30, 0.0);
        TContestoRuoli x = b.Contesto();
        RegolaArchiSottoBatteria(x);
        EXPECT_DOUBLE_EQ(b.Curve[0][0], caso.Atteso + (caso.Atteso == 0.0 ? caso.Curva : 0.0));
        EXPECT_EQ(b.Rapporto, caso.Riga);
    }
    TBanco b(3);
    b.Aggiungi(1, Costante(30, -10.0), 89);
    b.Aggiungi(9, Costante(30, -20.0), 128);
    b.Curve[0] = Costante(30, 0.0);
    TContestoRuoli x = b.Contesto();
    RegolaArchiSottoBatteria(x);
    EXPECT_EQ(b.Curve[0], Costante(30, 0.0)) << "no drum curve, no reference";
}

using RegolaT = BancoRegole;

// A gain falls at most 0.3 dB and rises at most 0.15 dB per window while the stem sounds
// (half that for pads); a step next to a silent window stays.
TEST_F(RegolaT, SlopeLimits) {
    const struct {
        int32_t Programma;
        double Discesa;
        double Salita;
    } casi[] = {{0, 0.3, 0.15}, {92, 0.15, 0.08}};
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.Programma);
        TBanco b(12);
        b.Aggiungi(1, Costante(120, -20.0), caso.Programma);
        b.Curve[0] = Costante(120, 0.0);
        for (size_t w = 60; w < 70; ++w) b.Curve[0][w] = -6.0;
        TContestoRuoli x = b.Contesto();
        RegolaPendenza(x);
        const TProfiloLoudness& c = b.Curve[0];
        EXPECT_NEAR(c[59], -6.0 + caso.Discesa, 1e-12);
        EXPECT_NEAR(c[58], -6.0 + 2 * caso.Discesa, 1e-12);
        EXPECT_NEAR(c[70], -6.0 + caso.Salita, 1e-12);
        EXPECT_NEAR(c[71], -6.0 + 2 * caso.Salita, 1e-12);
        EXPECT_DOUBLE_EQ(c[59 - static_cast<size_t>(std::lround(6.0 / caso.Discesa))], 0.0);
    }
    TBanco b(12);
    TProfiloLoudness p(120, -20.0);
    p[29] = -70.0;
    b.Aggiungi(1, p, 0);
    b.Curve[0] = Costante(120, 0.0);
    for (size_t w = 30; w < 120; ++w) b.Curve[0][w] = -6.0;
    TContestoRuoli x = b.Contesto();
    RegolaPendenza(x);
    EXPECT_DOUBLE_EQ(b.Curve[0][28], 0.0);
    EXPECT_DOUBLE_EQ(b.Curve[0][29], 0.0);
    EXPECT_DOUBLE_EQ(b.Curve[0][30], -6.0);
}

using RegolaE = BancoRegole;

// Channel 2 repeats channel 1 a quarter second later: its curve becomes channel 1's, shifted
// by 2 windows (2.5 rounds to the even 2), the first windows holding channel 1's first value.
// A manual reference on the echo keeps its own curve.
TEST_F(RegolaE, EchoTakesTheDelayedCurve) {
    using namespace canzone_prova;
    CartellaTest cartella;
    TArrayEventi t;
    for (int i = 0; i < 10; ++i) {
        AggiungiNota(t, i * 480, 100, 0, static_cast<uint8_t>(60 + i), 100);
        AggiungiNota(t, i * 480 + 240, 100, 1, static_cast<uint8_t>(60 + i), 100);
    }
    const std::string midi = ScriviCanzone(cartella.file("eco.mid"), {t});
    TBanco b(6);
    b.Aggiungi(0, Costante(60, -20.0), 0);
    b.Aggiungi(1, Costante(60, -20.0), 0);
    for (size_t w = 0; w < 60; ++w) b.Curve[0].push_back(-0.1 * static_cast<double>(w));
    b.Curve[1] = Costante(60, 5.0);
    TContestoRuoli x = b.Contesto();
    x.FileMidi = midi;
    RegolaEco(x);
    EXPECT_DOUBLE_EQ(b.Curve[1][0], 0.0);
    EXPECT_DOUBLE_EQ(b.Curve[1][1], 0.0);
    EXPECT_DOUBLE_EQ(b.Curve[1][2], 0.0);
    EXPECT_DOUBLE_EQ(b.Curve[1][3], b.Curve[0][1]);
    EXPECT_DOUBLE_EQ(b.Curve[1][59], b.Curve[0][57]);

    b.Curve[1] = Costante(60, 5.0);
    ImpostaRiferimentoVolume(1, 1.0, 0.0);
    TContestoRuoli y = b.Contesto();
    y.FileMidi = midi;
    RegolaEco(y);
    EXPECT_EQ(b.Curve[1], Costante(60, 5.0));
}

}  // namespace
