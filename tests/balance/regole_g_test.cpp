// Rule G: the solo mask, the clearing inside solos, the phrase gains of solo groups and the
// accompaniment under certain solos.
#include <gtest/gtest.h>

#include <cmath>

#include "balance/banco_regole.h"

namespace {

using namespace banco_regole;

const double kObiettivo = 20.0 * std::log10(1.1);

std::vector<int32_t> Segnate(const TContestoRuoli& x, size_t stem) {
    std::vector<int32_t> w;
    for (size_t k = 0; k < x.Maschera[stem].size(); ++k) {
        if (x.Maschera[stem][k]) w.push_back(static_cast<int32_t>(k));
    }
    return w;
}

std::vector<int32_t> Da(int32_t a, int32_t b) {
    std::vector<int32_t> w;
    for (int32_t k = a; k <= b; ++k) w.push_back(k);
    return w;
}

using MascheraSolo = BancoRegole;

// A guitar's single flagged second between plain ones is a passing figure: the map itself
// becomes accompaniment there. The same second on a flute is a solo.
TEST_F(MascheraSolo, IsolatedGuitarChange) {
    for (int32_t programma : {25, 73}) {
        SCOPED_TRACE(programma);
        TBanco b(5);
        b.Aggiungi(1, Costante(50, -20.0), programma);
        b.Ruoli(1, 0, 4, Incerto());
        b.Ruoli(1, 2, 2, Abbellimento());
        b.Curve[0] = Costante(50, 0.0);
        TContestoRuoli x = b.Contesto();
        MascheraSoli(x);
        if (programma == 25) {
            EXPECT_EQ(x.CambiChitarraIgnorati, 1);
            EXPECT_TRUE(Segnate(x, 0).empty());
            EXPECT_EQ(b.Mappa[1][2].Ruolo, rmAccompagnamento);
            EXPECT_DOUBLE_EQ(b.Mappa[1][2].Confidenza, 0.9);
            EXPECT_FALSE(b.Mappa[1][2].Abbellimento);
        } else {
            EXPECT_EQ(x.CambiChitarraIgnorati, 0);
            EXPECT_EQ(Segnate(x, 0), Da(20, 29));
            EXPECT_TRUE(b.Mappa[1][2].Abbellimento);
        }
    }
}

// A solo second marks its whole MIDI phrase up to 0.25 s after its end, unless the phrase
// holds 5 or more windows of confident accompaniment.
TEST_F(MascheraSolo, WholePhraseOrNone) {
    for (bool misto : {false, true}) {
        SCOPED_TRACE(misto);
        TBanco b(6);
        b.Aggiungi(1, Costante(60, -20.0), 73);
        b.Ruoli(1, 0, 5, Incerto());
        b.Ruoli(1, 2, 2, Solo());
        if (misto) b.Ruoli(1, 1, 1, Accompagna());
        b.Frasi[1] = {{1.05, 3.4}};
        b.Curve[0] = Costante(60, 0.0);
        TContestoRuoli x = b.Contesto();
        MascheraSoli(x);
        EXPECT_EQ(Segnate(x, 0), misto ? std::vector<int32_t>{} : Da(10, 36));
        EXPECT_EQ(x.FrasiMiste, misto ? 1 : 0);
    }
}

// Solo windows a second apart across active uncertain windows become one; two seconds apart,
// or across confident accompaniment, they stay apart.
TEST_F(MascheraSolo, BridgesShortGaps) {
    const struct {
        const char* Nome;
        size_t Secondo;
        TRuoloLocale Mezzo;
        std::vector<int32_t> Attese;
    } casi[] = {
        {"one uncertain second", 3, Incerto(), Da(10, 39)},
        {"one accompaniment second", 3, Accompagna(), [] {
             std::vector<int32_t> w = Da(10, 19);
             for (int32_t k = 30; k <= 39; ++k) w.push_back(k);
             return w;
         }()},
        {"two uncertain seconds", 4, Incerto(), [] {
             std::vector<int32_t> w = Da(10, 19);
             for (int32_t k = 40; k <= 49; ++k) w.push_back(k);
             return w;
         }()},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        TBanco b(6);
        b.Aggiungi(1, Costante(60, -20.0), 73);
        b.Ruoli(1, 0, 5, caso.Mezzo);
        b.Ruoli(1, 1, 1, Solo());
        b.Ruoli(1, caso.Secondo, caso.Secondo, Solo());
        b.Curve[0] = Costante(60, 0.0);
        TContestoRuoli x = b.Contesto();
        MascheraSoli(x);
        EXPECT_EQ(Segnate(x, 0), caso.Attese);
    }
}

// Segments of two stems that overlap by 5 windows are one group; by 4, two.
TEST_F(MascheraSolo, GroupsByOverlap) {
    for (double fine : {2.1, 2.2}) {
        SCOPED_TRACE(fine);
        TBanco b(4);
        b.Aggiungi(1, Costante(40, -20.0), 73);
        b.Aggiungi(2, Costante(40, -20.0), 65);
        b.Ruoli(1, 0, 3, Incerto());
        b.Ruoli(2, 0, 3, Accompagna());
        b.Ruoli(1, 1, 1, Solo());
        b.Ruoli(2, 2, 2, Solo());
        b.Frasi[1] = {{1.0, fine}};
        b.Curve = {Costante(40, 0.0), Costante(40, 0.0)};
        TContestoRuoli x = b.Contesto();
        MascheraSoli(x);
        ASSERT_EQ(x.Segmenti.size(), 2u);
        EXPECT_EQ(x.Segmenti[0].UltimaFinestra, fine == 2.1 ? 23 : 24);
        const bool insieme = RadiceGruppo(x.Segmenti, 1) == RadiceGruppo(x.Segmenti, 0);
        EXPECT_EQ(insieme, fine == 2.2);
    }
}

using FrasiSoliste = BancoRegole;

// A flute solo over an accompaniment at -20 dB (seconds 1..5, windows 10..59): relative
// levels of median -2 dB with a sustained peak of +3 dB. The accompaniment's stem is on
// channel 3, the flute's on 2.
struct TSolo {
    TBanco B{7};

    TSolo(double spostamento, int32_t programma, const TRuoloLocale& certo, const TRuoloLocale& altro, double curva = 0.0) {
        TProfiloLoudness p(70, -70.0);
        for (size_t w = 10; w < 60; ++w) p[w] = -22.0 + spostamento - curva;
        for (size_t w = 30; w < 42; ++w) p[w] = -17.0 + spostamento - curva;
        B.Aggiungi(1, p, programma);
        B.Aggiungi(2, Costante(70, -20.0), 0);
        B.Ruoli(1, 0, 6, Incerto());
        B.Ruoli(1, 1, 5, altro);
        B.Ruoli(1, 2, 3, certo);
        B.Ruoli(2, 0, 6, Accompagna());
        B.Curve = {Costante(70, curva), Costante(70, 0.0)};
    }

    TContestoRuoli Esegui(bool azzera = true) {
        TContestoRuoli x = B.Contesto();
        x.MedianaBatteria = -25.0;
        MascheraSoli(x);
        if (azzera) AzzeraDentroSoli(x);
        GuadagniFrasiSoliste(x);
        return x;
    }
};

// The group's sustained peak goes to 110 % of its median: -2 + 0.83 - 3 = -4.17 dB; with
// 40 % of certain solo windows the median is then raised to +1.6 dB over the accompaniment:
// 3.6 dB. The same for a group of answers and embellishments; a guitar's target is its median
// and it is raised to +7.9 dB when it answers or solos.
TEST_F(FrasiSoliste, GroupGain) {
    const struct {
        const char* Nome;
        int32_t Programma;
        TRuoloLocale Certo;
        double Spostamento;
        double Atteso;
    } casi[] = {
        {"40 % certain solo", 73, Solo(), 0.0, 3.6},
        {"already 3.8 dB over the accompaniment", 73, Solo(), 10.0, -2.0 + kObiettivo - 3.0},
        {"embellishments", 73, Abbellimento(), 0.0, 3.6},
        {"certain solo capped at 6", 73, Solo(), -6.0, 6.0},
        {"embellishments up to 12", 73, Abbellimento(), -6.0, 9.6},
        {"guitar", 25, Abbellimento(), 0.0, 9.9},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        TSolo s(caso.Spostamento, caso.Programma, caso.Certo, Abbellimento());
        s.Esegui();
        EXPECT_NEAR(s.B.Curve[0][20], caso.Atteso, 1e-9);
        EXPECT_NEAR(s.B.Curve[0][55], caso.Atteso, 1e-9);
        EXPECT_DOUBLE_EQ(s.B.Curve[0][5], 0.0) << "outside the solo";
    }
}

TEST_F(FrasiSoliste, ReportAndAccompanimentUnderCertainSolo) {
    TSolo s(0.0, 73, Solo(), Abbellimento());
    s.Esegui();
    // Certain solo in windows 20..39: the accompaniment 2.5 dB lower there, 1.25 dB next to it.
    EXPECT_DOUBLE_EQ(s.B.Curve[1][19], -1.25);
    EXPECT_DOUBLE_EQ(s.B.Curve[1][20], -2.5);
    EXPECT_DOUBLE_EQ(s.B.Curve[1][39], -2.5);
    EXPECT_DOUBLE_EQ(s.B.Curve[1][40], -1.25);
    EXPECT_DOUBLE_EQ(s.B.Curve[1][41], 0.0);
    EXPECT_EQ(s.B.Rapporto,
              " accompagnamento abbassato di 2.5 dB sotto i soli strumentali certi (22 finestre canale); diagnosi soli "
              "(soglia 30% solo certo): [gruppo ch2: finestre solo certo 20/50 (40%), livello vs accomp. -2.0 dB, rialzo "
              "solo 7.8 dB, rialzo totale 3.6 dB]; soli strumentali certi: 1 gruppi alzati fino a +1.6 dB sopra l "
              "accompagnamento (emergono); frasi solistiche: P90 della mediana mobile 500 ms con obiettivo 110% rispetto "
              "alla mediana originale della singola frase (il livello medio previsto dall autore resta il riferimento); la "
              "mediana degli accompagnamenti udibili sopra il 32% della batteria, o la batteria come ripiego, serve per "
              "misurare il contesto; 50 finestre in 1 gruppi sovrapposti, guadagno fisso sulle frasi MIDI complete; "
              "accompagnamenti adiacenti esclusi; riequilibrate 0 voci in risposte/abbellimenti brevi certi (massimo +6 dB); "
              "frasi incerte e soli strumentali esclusi dal rialzo; limiti tecnici boost 0, taglio 0, riferimenti manuali 0;");
    // Without clearing, a curve already at +5 dB under a group raised to the +12 dB limit
    // ends at the +15 dB ceiling.
    TSolo alto(-10.0, 73, Abbellimento(), Abbellimento(), 5.0);
    alto.Esegui(false);
    EXPECT_DOUBLE_EQ(alto.B.Curve[0][30], 15.0);
}

TEST_F(FrasiSoliste, ManualReferenceForbidsARaise) {
    TSolo s(0.0, 73, Solo(), Abbellimento());
    ImpostaRiferimentoVolume(1, 1.0, 0.0);
    s.Esegui();
    EXPECT_DOUBLE_EQ(s.B.Curve[0][30], 0.0);
    EXPECT_NE(s.B.Rapporto.find("riferimenti manuali 1;"), std::string::npos);
    EXPECT_DOUBLE_EQ(s.B.Curve[1][30], -2.5) << "the accompaniment still steps back";
    TSolo giu(8.0, 73, Solo(), Abbellimento());
    ImpostaRiferimentoVolume(1, 1.0, 0.0);
    giu.Esegui();
    EXPECT_LT(giu.B.Curve[0][30], 0.0) << "a cut still applies";
}

// Two short answers of two stems in one group: the quieter voice is brought up to 2 dB under
// the group's typical sustained peak (here +4 dB), then both get the group's gain.
TEST_F(FrasiSoliste, ShortGroupsRebalanced) {
    TBanco b(4);
    TProfiloLoudness forte(40, -70.0);
    TProfiloLoudness piano(40, -70.0);
    for (size_t w = 10; w < 30; ++w) {
        forte[w] = -20.0;
        piano[w] = -26.0;
    }
    b.Aggiungi(1, forte, 73);
    b.Aggiungi(2, piano, 56);
    b.Aggiungi(3, Costante(40, -20.0), 0);
    for (int32_t c : {1, 2}) {
        b.Ruoli(c, 0, 3, Incerto());
        b.Ruoli(c, 1, 2, Abbellimento());
    }
    b.Ruoli(3, 0, 3, Accompagna());
    b.Curve = {Costante(40, 0.0), Costante(40, 0.0), Costante(40, 0.0)};
    TContestoRuoli x = b.Contesto();
    x.MedianaBatteria = -25.0;
    MascheraSoli(x);
    GuadagniFrasiSoliste(x);
    const double gruppo = kObiettivo;  // constant levels: median and sustained peak agree
    EXPECT_NEAR(b.Curve[0][15], gruppo, 1e-9);
    EXPECT_NEAR(b.Curve[1][15], 4.0 + gruppo, 1e-9);
    EXPECT_NE(b.Rapporto.find("riequilibrate 1 voci"), std::string::npos);
}

TEST_F(FrasiSoliste, ClearingInsideSolos) {
    TSolo s(0.0, 73, Solo(), Abbellimento(), -7.0);
    TContestoRuoli x = s.B.Contesto();
    MascheraSoli(x);
    AzzeraDentroSoli(x);
    EXPECT_DOUBLE_EQ(s.B.Curve[0][9], -7.0);
    EXPECT_DOUBLE_EQ(s.B.Curve[0][10], 0.0);
    EXPECT_DOUBLE_EQ(s.B.Curve[0][59], 0.0);
    EXPECT_DOUBLE_EQ(s.B.Curve[0][60], -7.0);
}

}  // namespace
