// The optional passes X (CC11 tremolo flattened) and Z (CC11 swell on long guitar notes).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/correttore_tipi.h"
#include "midi/tempo_bend.h"
#include "support/midi_builder.h"
#include "support/midi_eventi.h"

namespace {

using midi_eventi::Controllo;
using midi_eventi::NotaOff;

constexpr int32_t kDivisione = 480;  // 120 beats a minute: 96 ticks are 100 ms
const TMappaTempo kMappa;

TCanaliPasso NonBatteria() {
    TCanaliPasso c;
    c.fill(true);
    c[9] = false;
    return c;
}

std::vector<int> ValoriCC11(const TArrayEventi& t) {
    std::vector<int> v;
    for (const TEventoMidi& e : t)
        if (e.Tipo == 0xB0 && e.Dato1 == 11) v.push_back(e.Dato2);
    return v;
}

TEST(TremoloCC11, ShallowFastBackAndForthIsFlattenedToItsTop) {
    struct Caso {
        const char* nome;
        std::vector<int> valori;
        int64_t passo;
        std::vector<int> atteso;
    };
    const std::vector<Caso> casi = {
        {"six values 100 ms apart", {90, 100, 92, 98, 91, 99}, 96, {100, 100, 100, 100, 100, 100}},
        {"exactly 250 ms apart", {90, 100, 92, 98, 91, 99}, 240, {100, 100, 100, 100, 100, 100}},
        {"300 ms apart", {90, 100, 92, 98, 91, 99}, 288, {90, 100, 92, 98, 91, 99}},
        {"five values", {90, 100, 92, 98, 91}, 96, {90, 100, 92, 98, 91}},
        {"a span of 41", {60, 101, 62, 98, 61, 99}, 96, {60, 101, 62, 98, 61, 99}},
        {"a span of 40", {61, 101, 62, 98, 61, 99}, 96, {101, 101, 101, 101, 101, 101}},
        {"a steady rise", {90, 92, 94, 96, 98, 100}, 96, {90, 92, 94, 96, 98, 100}},
        {"two reversals in six", {90, 100, 95, 96, 97, 98}, 96, {90, 100, 95, 96, 97, 98}},
        {"flat", {90, 90, 90, 90, 90, 90}, 96, {90, 90, 90, 90, 90, 90}},
    };
    for (const Caso& c : casi) {
        TArrayEventi t;
        for (size_t i = 0; i < c.valori.size(); ++i)
            t.push_back(Controllo(static_cast<int64_t>(i) * c.passo, 0, 11, static_cast<uint8_t>(c.valori[i])));
        AppiattisciTremoloCC11(t, NonBatteria(), kMappa, kDivisione);
        EXPECT_EQ(ValoriCC11(t), c.atteso) << c.nome;
    }
}

TEST(TremoloCC11, StretchesBreakAtLongGapsAndChannelsStaySeparate) {
    const std::vector<uint8_t> valori = {90, 100, 92, 98, 91, 99};
    TArrayEventi t;
    for (size_t i = 0; i < valori.size(); ++i) {
        t.push_back(Controllo(static_cast<int64_t>(i) * 96, 0, 11, valori[i]));
        t.push_back(Controllo(static_cast<int64_t>(i) * 96 + 1, 9, 11, valori[i]));  // drums: left alone
        t.push_back(Controllo(static_cast<int64_t>(i) * 96 + 2, 1, 11, 50));         // another channel between
    }
    // After a gap of a second the next stretch starts: five values are too few.
    for (size_t i = 0; i < 5; ++i) t.push_back(Controllo(1500 + static_cast<int64_t>(i) * 96, 0, 11, valori[i]));
    AppiattisciTremoloCC11(t, NonBatteria(), kMappa, kDivisione);
    std::vector<int> canale0, canale9;
    for (const TEventoMidi& e : t) {
        if (e.Canale == 0) canale0.push_back(e.Dato2);
        if (e.Canale == 9) canale9.push_back(e.Dato2);
    }
    EXPECT_EQ(canale0, (std::vector<int>{100, 100, 100, 100, 100, 100, 90, 100, 92, 98, 91}));
    EXPECT_EQ(canale9, (std::vector<int>{90, 100, 92, 98, 91, 99}));
}

// A guitar (program 24) on channel 0 whose CC11 is the given value.
struct TCrescendo {
    TValoriCanale Programmi{};
    TArrayEventi Traccia;

    explicit TCrescendo(int cc11, int32_t programma = 24) {
        Programmi[0] = programma;
        if (cc11 >= 0) Traccia.push_back(Controllo(0, 0, 11, static_cast<uint8_t>(cc11)));
    }
    TCrescendo& Nota(int64_t inizio, int64_t fine, uint8_t nota = 60) {
        Traccia.push_back(::Nota(inizio, 0, nota, 100));
        Traccia.push_back(NotaOff(fine, 0, nota));
        return *this;
    }
    // The CC11 events the pass added, as "tick:value".
    std::vector<std::string> Aggiunti() {
        OrdinaEventi(Traccia);
        TArrayEventi t = Traccia;
        for (size_t i = 0; i < t.size(); ++i) t[i].Ordine = static_cast<int32_t>(i) + 1;  // added ones have 0
        AggiungiCrescendoNoteLunghe(t, NonBatteria(), Programmi, kMappa, kDivisione);
        std::vector<std::string> aggiunti;
        for (const TEventoMidi& e : t) {
            if (e.Ordine != 0) continue;
            EXPECT_TRUE(e.Tipo == 0xB0 && e.Dato1 == 11 && e.Canale == 0);
            aggiunti.push_back(std::to_string(e.Tick) + ":" + std::to_string(e.Dato2));
        }
        EXPECT_EQ(t.size(), Traccia.size() + aggiunti.size());
        return aggiunti;
    }
};

TEST(CrescendoNoteLunghe, LongGuitarNoteSwellsAndReturnsToItsBase) {
    // A note of 2 s from tick 1000: 3.4 dB over 250 ms steps, back to 100 three ticks before
    // its end.
    EXPECT_EQ(TCrescendo(100).Nota(1000, 2920).Aggiunti(),
              (std::vector<std::string>{"1240:102", "1480:105", "1720:108", "1960:110", "2200:113", "2440:116",
                                        "2680:119", "2917:100"}));
    // A harp, whose program 45 the corrector has already turned into 46.
    EXPECT_EQ(TCrescendo(100, 46).Nota(1000, 2920).Aggiunti().size(), 8u);
}

TEST(CrescendoNoteLunghe, WhatGetsNoSwell) {
    struct Caso {
        const char* nome;
        TCrescendo canzone;
    };
    std::vector<Caso> casi = {
        {"a note of 1.4 s", TCrescendo(100).Nota(1000, 1000 + 1344)},
        {"no CC11 at all (base 127)", TCrescendo(-1).Nota(1000, 2920)},
        {"CC11 at 127", TCrescendo(127).Nota(1000, 2920)},
        {"CC11 of 19", TCrescendo(19).Nota(1000, 2920)},
        {"a note at tick 1", TCrescendo(100).Nota(1, 1921)},
        {"a piano", TCrescendo(100, 0).Nota(1000, 2920)},
    };
    TCrescendo dueValori(100);
    dueValori.Traccia.push_back(Controllo(3000, 0, 11, 90));
    casi.push_back({"CC11 with two values", dueValori.Nota(1000, 2920)});
    for (Caso& c : casi) EXPECT_TRUE(c.canzone.Aggiunti().empty()) << c.nome;
    // Base 120: the swell cannot pass 127 (40 log10(127 / 120) = 0.98 dB, under 1 dB).
    EXPECT_TRUE(TCrescendo(120).Nota(1000, 2920).Aggiunti().empty());
}

TEST(CrescendoNoteLunghe, AChordIsOneGroupUntilTheNextOnset) {
    // Struck 41.7 ms apart; the next note at 3200 ends the group before its latest end (3500).
    const auto aggiunti =
        TCrescendo(100).Nota(1000, 3000, 60).Nota(1040, 3500, 64).Nota(3200, 3300, 67).Aggiunti();
    ASSERT_EQ(aggiunti.size(), 10u);
    EXPECT_EQ(aggiunti.front(), "1240:102");
    EXPECT_EQ(aggiunti[8].rfind("3160:", 0), 0u);
    EXPECT_EQ(aggiunti.back(), "3197:100");
    // Struck 62.5 ms apart they are two groups: the first ends at the second's onset, too
    // soon for a swell; the second swells from its own onset.
    const auto separati = TCrescendo(100).Nota(1000, 3000, 60).Nota(1060, 3000, 64).Aggiunti();
    ASSERT_EQ(separati.size(), 9u);
    EXPECT_EQ(separati.front().rfind("1300:", 0), 0u);
    EXPECT_EQ(separati.back(), "2997:100");
}

}  // namespace
