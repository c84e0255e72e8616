// Contextual gains of bass and drum stems against the parts sounding with them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "balance/mix_contestuale.h"

namespace {

// Level in dB of each of two equal parts whose power sum is `somma` dB.
double MetaDi(double somma) { return somma - 10.0 * std::log10(2.0); }

TProfiloLoudness Costante(size_t finestre, double valore) { return TProfiloLoudness(finestre, valore); }

struct Esito {
    double guadagno = 0, rapporto = 0;
    int32_t finestre = 0;
};

Esito Contestuale(int32_t canale, const TProfiliLoudness& profili, const std::vector<int32_t>& programmi,
                  double aumento = 0.0) {
    Esito e;
    const std::vector<bool> inclusi(profili.size(), true);
    e.guadagno = GuadagnoMixContestuale(canale, {profili, programmi, inclusi}, aumento, e.rapporto, e.finestre);
    return e;
}

TEST(MixContestuale, RhythmicProgramsAreBassesAndDrums) {
    for (int32_t p = -1; p <= 129; ++p) EXPECT_EQ(CanaleRitmicoMix(p), (p >= 32 && p <= 39) || p == 128) << p;
}

TEST(MixContestuale, BassWithoutTwoPartsBesideItForMostOfItsTimeIsLeftAlone) {
    TProfiloLoudness parziale = Costante(100, -200.0);
    for (size_t i = 0; i < 40; ++i) parziale[i] = -15.0;
    const Esito e = Contestuale(0, {Costante(100, 0.0), Costante(100, -15.0), parziale}, {33, 0, 1});
    EXPECT_EQ(e.guadagno, 0.0);
    EXPECT_EQ(e.rapporto, 0.0);
    EXPECT_EQ(e.finestre, 40);
}

TEST(MixContestuale, ThirtyWindowsWithAnEnsembleAreEnough) {
    // Bass 7 dB above the two others' sum: loud everywhere, cut to its -10 dB target.
    for (size_t finestre : {29u, 30u}) {
        const Esito e = Contestuale(0, {Costante(finestre, -14.0), Costante(finestre, -10.0), Costante(finestre, -10.0)},
                                    {34, 0, 48});
        EXPECT_EQ(e.finestre, static_cast<int32_t>(finestre));
        if (finestre == 29) {
            EXPECT_EQ(e.guadagno, 0.0);
        } else {
            EXPECT_NEAR(e.rapporto, -14.0 - (-10.0 + 10.0 * std::log10(2.0)), 1e-9);
            EXPECT_NEAR(e.guadagno, -(e.rapporto + 10.0), 1e-9);
        }
    }
}

TEST(MixContestuale, DrumsBelowTargetAreRaisedOnlyWhenAllowed) {
    const TProfiliLoudness profili = {Costante(50, -13.0), Costante(50, MetaDi(0.0)), Costante(50, MetaDi(0.0))};
    const Esito alzata = Contestuale(0, profili, {128, 0, 40}, 12.0);
    EXPECT_NEAR(alzata.rapporto, -13.0, 1e-9);
    EXPECT_NEAR(alzata.guadagno, 3.0, 1e-9);
    const Esito ferma = Contestuale(0, profili, {128, 0, 40}, 0.0);
    EXPECT_EQ(ferma.guadagno, 0.0);  // the drums' floor of -120 dB never raises them
    EXPECT_NEAR(ferma.rapporto, -13.0, 1e-9);
}

TEST(MixContestuale, LoudBassIsCutByTwelveAtMost) {
    // 70 % of the windows 6 dB above the ensemble, the rest 12 dB below it.
    TProfiloLoudness basso = Costante(100, -12.0);
    for (size_t i = 0; i < 70; ++i) basso[i] = 6.0;
    const Esito e = Contestuale(0, {basso, Costante(100, MetaDi(0.0)), Costante(100, MetaDi(0.0))}, {32, 0, 1});
    EXPECT_NEAR(e.rapporto, 6.0, 1e-9);
    EXPECT_EQ(e.guadagno, -12.0);
}

TEST(MixContestuale, BuriedBassIsRaisedByTwoAtMost) {
    // The bass steady at -30 dB; in 85 % of the windows the others sum to -5 dB.
    TProfiloLoudness altro = Costante(100, MetaDi(-17.0));
    for (size_t i = 0; i < 85; ++i) altro[i] = MetaDi(-5.0);
    const Esito e = Contestuale(0, {Costante(100, -30.0), altro, altro}, {35, 0, 1});
    EXPECT_NEAR(e.rapporto, -25.0, 1e-9);
    EXPECT_EQ(e.guadagno, 2.0);
}

TEST(MixContestuale, RatioIsTheSixteenthSmallestForThirtyAndThirtyOneWindows) {
    for (size_t finestre : {30u, 31u}) {
        TProfiloLoudness basso(finestre);
        for (size_t i = 0; i < finestre; ++i) basso[finestre - 1 - i] = -20.0 + 0.1 * static_cast<double>(i);
        const Esito e = Contestuale(0, {basso, Costante(finestre, MetaDi(0.0)), Costante(finestre, MetaDi(0.0))},
                                    {33, 0, 1});
        EXPECT_NEAR(e.rapporto, -20.0 + 1.5, 1e-9) << finestre;
        EXPECT_EQ(e.guadagno, 0.0);
    }
}

TEST(MixContestuale, QuietWindowsAndOthersFarBelowTheLoudestStayOut) {
    // Windows of the bass more than 25 dB under its peak, and parts more than 18 dB under
    // the loudest other, do not count; -65 dB and below is silence.
    TProfiloLoudness basso = Costante(60, -14.0);
    basso[0] = 0.0;  // the peak
    basso[1] = -25.0;
    basso[2] = -26.0;
    basso[3] = -65.0;
    const TProfiliLoudness profili = {basso, Costante(60, -10.0), Costante(60, -10.0), Costante(60, -40.0)};
    const Esito e = Contestuale(0, profili, {33, 0, 1, 2});
    EXPECT_EQ(e.finestre, 58);  // window 2 lies over 25 dB under the peak, window 3 is silent
    const Esito senzaQuarto = Contestuale(0, {basso, Costante(60, -10.0), Costante(60, -10.0)}, {33, 0, 1});
    EXPECT_DOUBLE_EQ(e.rapporto, senzaQuarto.rapporto);
    EXPECT_DOUBLE_EQ(e.guadagno, senzaQuarto.guadagno);
}

TEST(MixContestuale, ChannelsOutsideTheListsOrExcludedGiveNothing) {
    const TProfiliLoudness profili = {Costante(50, -14.0), Costante(50, -10.0), Costante(50, -10.0)};
    double rapporto = 1;
    int32_t finestre = 1;
    for (int32_t canale : {-1, 3}) {
        EXPECT_EQ(GuadagnoMixContestuale(canale, {profili, {33, 0, 1}, {true, true, true}}, 0, rapporto, finestre),
                  0.0);
        EXPECT_EQ(rapporto, 0.0);
        EXPECT_EQ(finestre, 0);
    }
    EXPECT_EQ(GuadagnoMixContestuale(0, {profili, {33, 0, 1}, {false, true, true}}, 0, rapporto, finestre), 0.0);
    EXPECT_EQ(GuadagnoMixContestuale(0, {profili, {33, 0, 1}, {true, false, true}}, 0, rapporto, finestre), 0.0);
    EXPECT_EQ(finestre, 0);  // one other part is no ensemble
    EXPECT_EQ(GuadagnoMixContestuale(2, {profili, {33, 0}, {true, true, true}}, 0, rapporto, finestre), 0.0);
}

TEST(MixContestuale, AccompanimentModeHearsOnlyTheOthersWithTheirGains) {
    // Bass, drums, piano, guitar; every part at -10 dB but the bass at -14.
    const TProfiliLoudness profili = {Costante(50, -14.0), Costante(50, -10.0), Costante(50, -10.0),
                                      Costante(50, -10.0)};
    const std::vector<int32_t> programmi = {33, 128, 0, 25};
    const std::vector<bool> inclusi(4, true);
    double rapporto = 0;
    int32_t finestre = 0;

    // With the drums in the ensemble the bass stands 8.77 dB under three parts.
    const double conBatteria = GuadagnoMixContestuale(0, {profili, programmi, inclusi}, 0, rapporto, finestre);
    EXPECT_NEAR(rapporto, -14.0 - (-10.0 + 10.0 * std::log10(3.0)), 1e-9);
    EXPECT_NEAR(conBatteria, -(rapporto + 10.0), 1e-9);

    // Drums out: two parts at their own gains (-6 dB each here, the drums' gain ignored).
    const double ritmico =
        GuadagnoRitmicoMix(0, {profili, programmi, inclusi}, 0, {9.0, 9.0, -6.0, -6.0}, rapporto, finestre);
    EXPECT_NEAR(rapporto, -14.0 - (-16.0 + 10.0 * std::log10(2.0)), 1e-9);
    EXPECT_NEAR(ritmico, -(rapporto + 10.0), 1e-9);
    EXPECT_EQ(finestre, 50);

    // A short gain list leaves the rest at 0 dB; a part pushed to -65 dB falls silent.
    GuadagnoRitmicoMix(0, {profili, programmi, inclusi}, 0, {}, rapporto, finestre);
    EXPECT_NEAR(rapporto, -14.0 - (-10.0 + 10.0 * std::log10(2.0)), 1e-9);
    GuadagnoRitmicoMix(0, {profili, programmi, inclusi}, 0, {0.0, 0.0, 0.0, -55.0}, rapporto, finestre);
    EXPECT_EQ(finestre, 0);

    // A melodic channel is not examined.
    EXPECT_EQ(GuadagnoRitmicoMix(2, {profili, programmi, inclusi}, 0, {}, rapporto, finestre), 0.0);
    EXPECT_EQ(rapporto, 0.0);
    EXPECT_EQ(finestre, 0);
}

TEST(MixContestuale, ProgramFromTheChannelDescription) {
    const std::vector<std::pair<std::string, int32_t>> casi = {
        {"Basso elettrico (33)", 33},
        {"Traccia (128) poi (0)", 0},
        {"() (parola) (7)", 7},
        {"((5))", -1},
        {"Piano (", -1},
        {"Piano", -1},
        {"", -1},
        {"(127)", 127},
        {"(-1) (+12)", 12},
        {"(5a) (6)", 6},
        {"(99999999999) (4)", 4},
    };
    for (const auto& [testo, atteso] : casi) EXPECT_EQ(ProgrammaDescrizioneCanale(testo), atteso) << testo;
}

}  // namespace
