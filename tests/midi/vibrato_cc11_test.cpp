/*
 * Checks two track rules on small synthetic songs: the one that flattens, replaces or scales pitch
 * bends under notes, and the one that limits falls of controller 11. Both work in place on a run
 * built by Corsa. They change values inside Tracce[0], flag deletions in Marche at the same index
 * and, for the bends, put new events in Accodati. The helpers build the run, call one rule and
 * reduce these outputs to plain values, so expectations can be written as short literal lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "midi/correttore_tipi.h"
#include "support/corsa_correttore.h"
#include "support/note_traccia.h"

namespace {

using namespace note_traccia;
using corsa_correttore::Corsa;
using corsa_correttore::Programma;

// A bend is 14 bits with Dato1 as the low seven, so the centre 8192 is Dato2 = 64 and Dato1 = 0.
int32_t Grezzo(const TEventoMidi& e) { return e.Dato2 * 128 + e.Dato1; }

// Ordine takes part in the comparison, so a test also pins the sequence number of an appended
// event, not just its tick and value.
struct TBendOrdinato {
    int64_t Tick;
    int32_t Valore;  // offset from the centre
    int32_t Ordine;
    bool operator==(const TBendOrdinato&) const = default;
};

// No filter on the event type: everything the rule appended is read as a bend, so an appended
// event of another kind would show up as a wrong entry.
std::vector<TBendOrdinato> Accodati(const TCorsaCorrettore& c) {
    std::vector<TBendOrdinato> v;
    for (const TEventoMidi& e : c.Accodati) v.push_back({e.Tick, Grezzo(e) - 8192, e.Ordine});
    return v;
}

// A string note from 0 to fine with bends (tick, offset) under it; 120 bpm, 480 per quarter.
TCorsaCorrettore Archi(int64_t fine, const std::vector<std::pair<int64_t, int32_t>>& bend) {
    std::vector<TEventoMidi> e{Programma(0, 48)};
    Suona(e, 0, fine, 0, 60);
    for (auto [t, v] : bend) e.push_back(BendDi(t, 0, v));
    TCorsaCorrettore corsa = Corsa({e});
    RegolaVibratoTraccia(corsa, corsa.Tracce[0]);
    return corsa;
}

// The sign turns every 70 ticks, so a full swing takes 140 ticks, about 0.146 s at 960 ticks per
// second.
const std::vector<std::pair<int64_t, int32_t>> kOndeggio{{130, 400}, {200, -400}, {270, 400},
                                                         {340, -400}, {410, 400}, {480, -400}};

TEST(VibratoBend, OndeggioBreveSoloAppiattito) {
    // 400 ticks at 960 ticks per second last less than 0.45 s.
    TCorsaCorrettore c = Archi(400, {{130, 400}, {160, -400}, {190, 400}, {220, -400}, {250, 400}, {280, -400}});
    for (const TBendLetto& b : BendCanale(c.Tracce[0], 0)) EXPECT_EQ(b.Valore, 0) << b;
    // The single appended event is a centre bend on the tick where the note ends.
    EXPECT_EQ(Accodati(c), (std::vector<TBendOrdinato>{{400, 0, 5000001}}));
    EXPECT_EQ(std::count(c.Marche.begin(), c.Marche.end(), true), 0);
}

TEST(VibratoBend, OndeggioLungoDiventaVibratoSintetico) {
    const TCorsaCorrettore c = Archi(960, kOndeggio);
    // Bends from the start of the synthetic vibrato (320) on are removed, the others flattened.
    int marcati = 0;
    // The loop needs the index because Marche runs parallel to the track: entry i flags event i.
    for (size_t i = 0; i < c.Tracce[0].size(); ++i) {
        const TEventoMidi& e = c.Tracce[0][i];
        if (e.Tipo != 0xE0) continue;
        EXPECT_EQ(Grezzo(e), 8192);
        // Of the ticks 130, 200, 270, 340, 410 and 480, the last three reach 320, hence the three
        // marks counted below. The marked ones are flattened as well.
        EXPECT_EQ(c.Marche[i], e.Tick >= 320) << e.Tick;
        marcati += c.Marche[i];
    }
    EXPECT_EQ(marcati, 3);
    const std::vector<TBendOrdinato> a = Accodati(c);
    // Must be an ASSERT, since the entries up to a[45] are read below.
    ASSERT_EQ(a.size(), 46u);  // 320, 334, ..., 936 every 14 ticks (period 174), then the end
    int32_t ampiezza = 0;
    for (size_t k = 0; k < 45; ++k) {
        EXPECT_EQ(a[k].Tick, 320 + 14 * static_cast<int64_t>(k));
        // The running count goes on across both kinds of event: the wave takes 4000001 to 4000045,
        // and the closing bend, 46th in line, has 5000046 from the higher base.
        EXPECT_EQ(a[k].Ordine, 4000001 + static_cast<int32_t>(k));
        ampiezza = std::max(ampiezza, std::abs(a[k].Valore));
    }
    EXPECT_EQ(a[0].Valore, 0);
    // The product is about 9.87 and rounds to 10. The ramp of 348 ticks is two periods of 174.
    EXPECT_EQ(a[1].Valore, 10);  // sin(2 pi 14/174) x 1.034 x 490 x 14/348
    EXPECT_GT(ampiezza, 400);  // 490 at full ramp, the depth wobble then below 1
    EXPECT_LE(ampiezza, 613);
    EXPECT_EQ(a[45], (TBendOrdinato{960, 0, 5000046}));
}

TEST(VibratoBend, CurvaCheTornaRidottaAl60PerCento) {
    const TCorsaCorrettore c = Archi(600, {{130, -2000}, {160, -4000}, {190, -2000}, {220, -300}});
    EXPECT_EQ(BendCanale(c.Tracce[0], 0),
              (std::vector<TBendLetto>{{130, -1200}, {160, -2400}, {190, -1200}, {220, -180}}));
    // The closing bend carries the last value as written, -300, and not the reduced -180.
    EXPECT_EQ(Accodati(c), (std::vector<TBendOrdinato>{{600, -300, 5000001}}));
}

struct TCasoIntatto {
    const char* Nome;
    std::vector<std::pair<int64_t, int32_t>> Bend;
};

class VibratoIntatto : public testing::TestWithParam<TCasoIntatto> {};

TEST_P(VibratoIntatto, BendComeScritti) {
    const TCorsaCorrettore c = Archi(960, GetParam().Bend);
    std::vector<TBendLetto> attesi;
    for (auto [t, v] : GetParam().Bend) attesi.push_back({t, v});
    EXPECT_EQ(BendCanale(c.Tracce[0], 0), attesi);
    EXPECT_TRUE(c.Accodati.empty());
}

// Most cases miss an altered pattern by one trait: TreBend is the first half of kOndeggio,
// OndeggioStretto has its ticks with a swing of 100 instead of 400, CurvaNellAttacco is the
// reduced curve 120 ticks earlier, and CurvaCheNonTorna ends at -1000 instead of -300.
INSTANTIATE_TEST_SUITE_P(
    Casi, VibratoIntatto,
    testing::Values(TCasoIntatto{"TreBend", {{130, 400}, {200, -400}, {270, 400}}},
                    TCasoIntatto{"SoloSalita", {{130, 100}, {200, 400}, {270, 800}, {340, 1200}}},
                    TCasoIntatto{"CurvaNellAttacco", {{10, -2000}, {40, -4000}, {70, -2000}, {100, -300}}},
                    TCasoIntatto{"CurvaCheNonTorna", {{130, -2000}, {160, -4000}, {190, -2000}, {220, -1000}}},
                    TCasoIntatto{"OndeggioStretto", {{130, 100}, {200, -100}, {270, 100}, {340, -100}, {410, 100},
                                                     {480, -100}}}),
    [](const testing::TestParamInfo<TCasoIntatto>& p) { return std::string(p.param.Nome); });

TEST(VibratoBend, SoloCanaliConVibratoBend) {
    // Channel 0 has the wrong program, while channel 9 has the string program and is left alone
    // all the same.
    std::vector<TEventoMidi> e{Programma(0, 0), Programma(9, 48)};
    for (uint8_t ch : {0, 9}) {
        Suona(e, 0, 960, ch, 60);
        for (auto [t, v] : kOndeggio) e.push_back(BendDi(t, ch, v));
    }
    TCorsaCorrettore c = Corsa({e});
    RegolaVibratoTraccia(c, c.Tracce[0]);
    EXPECT_TRUE(c.Accodati.empty());
    EXPECT_EQ(BendCanale(c.Tracce[0], 0).front().Valore, 400);
}

// ---- CC11 limiter -----------------------------------------------------------------------

std::vector<int> ValoriCC11(uint8_t programma, const std::vector<std::pair<int64_t, uint8_t>>& cc) {
    std::vector<TEventoMidi> e{Programma(0, programma)};
    for (auto [t, v] : cc) e.push_back(Cc(t, 0, 11, v));
    TCorsaCorrettore c = Corsa({e});
    LimitaCaduteCC11Traccia(c, c.Tracce[0]);
    std::vector<int> valori;  // -1 for a deleted event
    // Selects by status byte alone, which is enough because the only control changes in the track
    // are the CC11 events added above.
    for (size_t i = 0; i < c.Tracce[0].size(); ++i)
        if (c.Tracce[0][i].Tipo == 0xB0) valori.push_back(c.Marche[i] ? -1 : c.Tracce[0][i].Dato2);
    return valori;
}

struct TCasoCC11 {
    const char* Nome;
    uint8_t Programma;
    std::vector<std::pair<int64_t, uint8_t>> CC;
    std::vector<int> Attesi;
};

class LimitatoreCC11 : public testing::TestWithParam<TCasoCC11> {};

TEST_P(LimitatoreCC11, Valori) { EXPECT_EQ(ValoriCC11(GetParam().Programma, GetParam().CC), GetParam().Attesi); }

// In CadutaLimitata, 48 ticks allow a fall of 10, so 50 becomes 90. The next 12 ticks allow 2,
// counted from the limited 90 and not from the written 50, so 80 becomes 88. In ZeroAzzera the 0
// passes at once, and the 20 after it is a rise, which is not limited.
INSTANTIATE_TEST_SUITE_P(
    Casi, LimitatoreCC11,
    testing::Values(
        // A dip to 50 that is back at 90 within T(60) is dropped; 90 is a slow enough fall.
        TCasoCC11{"BucoBreveTolto", 73, {{0, 100}, {48, 50}, {100, 90}}, {100, -1, 90}},
        // Back only to 80: the dip stays, limited to 25 per T(120) of elapsed time.
        TCasoCC11{"CadutaLimitata", 73, {{0, 100}, {48, 50}, {60, 80}}, {100, 90, 88}},
        TCasoCC11{"ZeroAzzera", 73, {{0, 100}, {10, 0}, {20, 20}}, {100, 0, 20}},
        TCasoCC11{"SalitaLibera", 73, {{0, 100}, {48, 50}, {200, 127}}, {100, 90, 127}},
        // A track starts from 127: a low first value that is soon back up is a dip too.
        TCasoCC11{"PrimoBuco", 73, {{0, 20}, {10, 127}}, {-1, 127}},
        // The first value of a track stands as written.
        TCasoCC11{"PrimoValore", 73, {{0, 40}}, {40}},
        TCasoCC11{"ArchiSenzaLimite", 48, {{0, 100}, {48, 50}, {100, 90}}, {100, 50, 90}}),
    [](const testing::TestParamInfo<TCasoCC11>& p) { return std::string(p.param.Nome); });

}  // namespace
