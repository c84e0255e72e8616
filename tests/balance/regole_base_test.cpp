// Rule B, the frame of the gain-curve chain and the measures the rules share.
#include <gtest/gtest.h>

#include <cmath>

#include "balance/banco_regole.h"
#include "balance/brani_ruoli.h"
#include "support/file_temp.h"

namespace {

using namespace banco_regole;

using RegolaBase = BancoRegole;

// A confident lead heard against the power sum of the parts that do not lead: 10 dB above
// gets 6 - 10 = -4 dB, 8 dB below -1 + 8 = 7 capped at +6, anything from -3 to +7 nothing.
TEST_F(RegolaBase, LeadTargetAgainstTheOthers) {
    const struct {
        double Rel;
        double Atteso;
    } casi[] = {{10.0, -4.0}, {7.5, -1.5}, {6.9, 0.0}, {5.0, 0.0}, {-2.9, 0.0}, {-3.5, 2.5}, {-8.0, 6.0}, {50.0, -36.0}};
    const double meta = -20.0 - 10.0 * std::log10(2.0);  // two parts at this level sum to -20 dB
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.Rel);
        TBanco b(3);
        b.Aggiungi(0, Costante(30, -20.0 + caso.Rel), 73);
        b.Aggiungi(1, Costante(30, meta), 48);
        b.Aggiungi(2, Costante(30, meta), 0);
        b.Ruoli(0, 0, 2, Guida());
        b.Ruoli(1, 0, 2, Accompagna());
        b.Ruoli(2, 0, 2, Incerto());
        TContestoRuoli x = b.Contesto();
        RegolaBaseRuoli(x);
        EXPECT_EQ(Centesimi(b.Curve[0]), std::vector<double>(30, std::round(caso.Atteso * 100) / 100));
        EXPECT_EQ(b.Curve[1], Costante(30, 0.0)) << "confident accompaniment";
        EXPECT_EQ(b.Curve[2], Costante(30, 0.0)) << "uncertain";
    }
}

// Per window: a base second takes the static gain; flagged seconds and long candidates 0 dB;
// a lead window with no part left to be heard against keeps the last known target. The
// report counts the lead, accompaniment and flagged windows of every stem.
TEST_F(RegolaBase, TargetsOfEachKindOfSecond) {
    TBanco b(6);
    b.Aggiungi(0, Costante(60, -10.0), 56, 2.5);
    b.Aggiungi(1, Costante(60, -20.0), 48);
    b.Aggiungi(9, Costante(60, -15.0), 128, 4.0);
    b.Ruoli(0, 0, 0, Base());
    b.Ruoli(0, 1, 1, Abbellimento());
    b.Ruoli(0, 2, 2, Candidato());
    b.Ruoli(0, 3, 5, Guida());
    b.Ruoli(1, 0, 3, Accompagna());
    b.Ruoli(9, 0, 5, Base());
    // The lead's seconds 3-5 are heard against the drums with their static gain and the part
    // of channel 2 (inactive in seconds 4 and 5, yet sounding): rel about 0.5 dB, target 0.
    TContestoRuoli x = b.Contesto();
    RegolaBaseRuoli(x);
    ASSERT_EQ(b.Curve[0].size(), 60u);
    EXPECT_TRUE(b.Curve[2].empty()) << "the drums get no curve from rule B";
    EXPECT_NEAR(b.Curve[0][0], 2.5, 1e-12) << "base: the static gain";
    EXPECT_NEAR(b.Curve[0][59], 0.0, 1e-12);
    EXPECT_EQ(b.Rapporto,
              "ruoli parte_ch1.wav: 50 finestre protagonista, 0 accompagnamento, 0 risposte al canto, 10 abbellimenti "
              "brevi, 0 finestre di solo strumentale certo, 10 candidate lunghe incerte; ruoli parte_ch2.wav: 0 finestre "
              "protagonista, 40 accompagnamento, 0 risposte al canto, 0 abbellimenti brevi, 0 finestre di solo strumentale "
              "certo, 0 candidate lunghe incerte; ");
    EXPECT_EQ(x.Classificate, 40);  // 10 embellishment + 30 confident lead windows
    EXPECT_EQ(x.Incerte, 10);       // the candidate windows

    TBanco solo(3);
    solo.Aggiungi(0, Costante(30, -10.0), 56);
    solo.Aggiungi(1, Costante(30, -30.0), 48);
    solo.Ruoli(0, 0, 2, Guida());
    solo.Ruoli(1, 0, 0, Accompagna());
    solo.Profili[1].resize(10);
    TContestoRuoli y = solo.Contesto();
    RegolaBaseRuoli(y);
    // 20 dB over the accompaniment in second 0: -14 dB; then nobody to compare with: the
    // last known target holds; the curve falls 0.3 dB per window towards it.
    EXPECT_NEAR(solo.Curve[0][0], -14.0, 1e-9);
    EXPECT_NEAR(solo.Curve[0][29], -14.0, 1e-9);
    EXPECT_EQ(y.Incerte, 30) << "20 lead windows and the 10 of the accompaniment, with only a lead to hear";
}

// The curve follows the mean of the targets within 5 windows, falling at most 0.3 dB and
// rising at most 0.1 dB per window while the stem sounds; a silent window takes the mean.
TEST_F(RegolaBase, SmoothingRates) {
    TBanco b(8);
    TProfiloLoudness lead(80, -20.0);
    for (size_t w = 20; w < 50; ++w) lead[w] = -4.0;  // 16 dB above: target -10
    b.Aggiungi(0, lead, 73);
    b.Aggiungi(1, Costante(80, -20.0), 48);
    b.Ruoli(0, 0, 7, Guida());
    b.Ruoli(1, 0, 7, Accompagna());
    TContestoRuoli x = b.Contesto();
    RegolaBaseRuoli(x);
    const TProfiloLoudness& c = b.Curve[0];
    EXPECT_NEAR(c[14], 0.0, 1e-12);
    EXPECT_NEAR(c[15], -0.3, 1e-12) << "the first window whose mean sees the loud part";
    EXPECT_NEAR(c[16], -0.6, 1e-12);
    for (size_t w = 1; w < c.size(); ++w) {
        EXPECT_GE(c[w] - c[w - 1], -0.3 - 1e-12) << w;
        EXPECT_LE(c[w] - c[w - 1], 0.1 + 1e-12) << w;
    }
    // A silent window in the middle of the fall jumps to the mean at once.
    b.Profili[0][30] = -70.0;
    b.Curve.assign(2, {});
    TContestoRuoli y = b.Contesto();
    RegolaBaseRuoli(y);
    EXPECT_NEAR(b.Curve[0][30], -10.0, 1e-9);
}

TEST_F(RegolaBase, WhichStemsGetACurve) {
    TBanco b(2);
    const int32_t senzaCanale = b.Aggiungi(-1, Costante(20, -20.0), 0);
    const int32_t basso = b.Aggiungi(2, Costante(20, -20.0), 33);
    const int32_t mai = b.Aggiungi(3, Costante(20, -20.0), 0);
    const int32_t nonMisurato = b.Aggiungi(4, Costante(20, -20.0), 0);
    b.Misurati[static_cast<size_t>(nonMisurato)] = false;
    b.Ruoli(2, 0, 1, Base());
    {
        TContestoRuoli x = b.Contesto();
        RegolaBaseRuoli(x);
    }
    EXPECT_TRUE(b.Curve[static_cast<size_t>(senzaCanale)].empty());
    EXPECT_TRUE(b.Curve[static_cast<size_t>(basso)].empty()) << "a bass that never leads";
    EXPECT_EQ(b.Curve[static_cast<size_t>(mai)], Costante(20, 0.0)) << "a part never active: all targets unknown";
    EXPECT_TRUE(b.Curve[static_cast<size_t>(nonMisurato)].empty());

    b.Mappa[2][1] = Ruolo(rmProtagonista, 0.3);  // leading anywhere, even unsure and silent
    b.Mappa[2][1].Attivo = false;
    b.Curve.assign(4, {});
    {
        TContestoRuoli x = b.Contesto();
        RegolaBaseRuoli(x);
    }
    EXPECT_EQ(b.Curve[static_cast<size_t>(basso)].size(), 20u);

    ImpostaRegoleVolume("D");  // letter B off: zeros for every stem with a profile
    b.Curve.assign(4, {});
    {
        TContestoRuoli x = b.Contesto();
        RegolaBaseRuoli(x);
    }
    for (const TProfiloLoudness& c : b.Curve) EXPECT_EQ(c, Costante(20, 0.0));

    ImpostaBilanciaAttiva(false);
    b.Curve.assign(4, {});
    {
        TContestoRuoli x = b.Contesto();
        RegolaBaseRuoli(x);
    }
    for (const TProfiloLoudness& c : b.Curve) EXPECT_TRUE(c.empty());
}

using UltimoPasso = BancoRegole;

// A run of 30 audible long-candidate windows ends at 0 dB whatever the rules did; 24 keep
// their values. Gaps of up to 5 windows join runs; a channel with a manual reference stays.
TEST_F(UltimoPasso, LongCandidateRunsBackToZero) {
    const struct {
        const char* Nome;
        size_t Finestre;
        size_t Buco;
        bool Azzera;
    } casi[] = {{"30 windows", 30, 0, true}, {"24 windows", 24, 0, false}, {"12 + gap of 5 + 12", 24, 5, false},
                {"13 + gap of 5 + 13", 26, 5, true}, {"13 + gap of 6 + 13", 26, 6, false}};
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        TBanco b(8);
        TProfiloLoudness p(80, -70.0);
        const size_t meta = caso.Finestre / 2;
        for (size_t w = 0; w < meta; ++w) p[10 + w] = -20.0;
        for (size_t w = 0; w < caso.Finestre - meta; ++w) p[10 + meta + caso.Buco + w] = -20.0;
        b.Aggiungi(0, p, 73);
        b.Ruoli(0, 0, 7, Candidato());
        b.Curve[0] = Costante(80, -5.0);
        TContestoRuoli x = b.Contesto();
        CandidatiLunghiAZero(x);
        EXPECT_DOUBLE_EQ(b.Curve[0][12], caso.Azzera ? 0.0 : -5.0);
        EXPECT_DOUBLE_EQ(b.Curve[0][5], -5.0) << "before the run";
        if (caso.Buco > 0) {
            EXPECT_DOUBLE_EQ(b.Curve[0][10 + meta], caso.Azzera ? 0.0 : -5.0) << "inside the gap";
        }
    }
    TBanco b(8);
    b.Aggiungi(0, Costante(80, -20.0), 73);
    b.Ruoli(0, 0, 7, Candidato());
    b.Curve[0] = Costante(80, -5.0);
    ImpostaRiferimentoVolume(0, 1.0, -3.0);
    TContestoRuoli x = b.Contesto();
    CandidatiLunghiAZero(x);
    EXPECT_EQ(b.Curve[0], Costante(80, -5.0));
}

TEST(MisureRuoli, StemChannelP90AndFamilies) {
    const struct {
        const char* Nome;
        int32_t Canale;
    } stem[] = {{"/a/b/brano_ch1.wav", 0}, {"/a/b/brano_ch11.wav", 10}, {"BRANO_CH16.WAV", 15}, {"x_ch10.wav", 9},
                {"x_ch17.wav", -1},      {"x_ch0.wav", -1},          {"x_ch1.wav.bak", 0}, {"/a_ch3.wav/x.wav", -1},
                {"x_ch01.wav", -1}};
    for (const auto& s : stem) EXPECT_EQ(CanaleDaStem(s.Nome), s.Canale) << s.Nome;

    EXPECT_EQ(P90Sostenuto({}), 0.0);
    EXPECT_EQ(P90Sostenuto({3.0, 1.0, 2.0, 4.0}), 3.0) << "below 5 values: the upper median";
    // Running medians of 5: 3, 4, 4, 5, 5, 6, 6; sorted, index ceil(6 x 0.9) = 6.
    EXPECT_EQ(P90Sostenuto({1, 5, 3, 2, 4, 9, 6, 5, 0, 10, 11}), 6.0);
    EXPECT_EQ(P90Sostenuto({1, 5, 3, 2, 4, 9, 6, 5, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}), 18.0);
    // A single loud window does not move the sustained peak.
    TProfiloLoudness piatto(50, -20.0);
    piatto[25] = 0.0;
    EXPECT_EQ(P90Sostenuto(piatto), -20.0);

    for (int32_t p = 0; p < 128; ++p) {
        const bool atteso = p == 44 || (p >= 48 && p <= 54) || (p >= 88 && p <= 95);
        EXPECT_EQ(EArchiPad(p), atteso) << p;
    }
}

using RiferimentoLocale = BancoRegole;

// The median of confident accompaniment and base parts with their gains; the drums when that
// lies more than 10 dB under them or nothing accompanies; false without either.
TEST_F(RiferimentoLocale, AccompanimentOrDrums) {
    TBanco b(1);
    b.Aggiungi(1, Costante(10, -30.0), 48, 2.0);
    b.Aggiungi(2, Costante(10, -26.0), 33);
    b.Aggiungi(3, Costante(10, -10.0), 56);
    b.Aggiungi(9, Costante(10, -12.0), 128);
    b.Ruoli(1, 0, 0, Accompagna());
    b.Ruoli(2, 0, 0, Base());
    b.Ruoli(3, 0, 0, Guida());
    b.Ruoli(9, 0, 0, Base());
    b.Curve[0] = Costante(10, 1.0);
    TContestoRuoli x = b.Contesto();
    double r = 0.0;
    ASSERT_TRUE(RiferimentoAccompagnamento(x, 3, r));
    EXPECT_DOUBLE_EQ(r, -26.0) << "upper median of -27 (with gains) and -26; drums unknown";
    x.MedianaBatteria = -16.0;
    ASSERT_TRUE(RiferimentoAccompagnamento(x, 3, r));
    EXPECT_DOUBLE_EQ(r, -26.0) << "exactly 10 dB under the drums";
    x.MedianaBatteria = -15.0;
    ASSERT_TRUE(RiferimentoAccompagnamento(x, 3, r));
    EXPECT_DOUBLE_EQ(r, -15.0) << "more than 10 dB under the drums";
    EXPECT_TRUE(RiferimentoAccompagnamento(x, 10, r)) << "beyond every profile: the drums";
    EXPECT_DOUBLE_EQ(r, -15.0);
    x.MedianaBatteria = std::nan("");
    EXPECT_FALSE(RiferimentoAccompagnamento(x, 10, r));
}

}  // namespace
