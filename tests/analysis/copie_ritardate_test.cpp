// Delayed-copy tests between two channels, on note lists written straight into the
// detector's working state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/copie_ritardate.h"
#include "analysis/scala_tick.h"

namespace {

// n notes every `passo` ticks from `inizio`, on a pitch pattern that never repeats a pitch
// within twelve notes (so no other same-pitch pairs fall near the copy's lag).
std::vector<TNotaEco> Linea(int n, int64_t inizio, int64_t passo = 480, int primo = 0) {
    std::vector<TNotaEco> note;
    for (int i = primo; i < primo + n; ++i) {
        note.push_back({inizio + (i - primo) * passo, static_cast<uint8_t>(60 + (i * 7) % 12), 100});
    }
    return note;
}

std::vector<TNotaEco> Ritardata(std::vector<TNotaEco> note, int64_t ritardo) {
    for (TNotaEco& n : note) n.Inizio += ritardo;
    return note;
}

TRilevamentoEco Coppia(std::vector<TNotaEco> a, int32_t programmaA, std::vector<TNotaEco> b, int32_t programmaB,
                       int32_t divisione = 480) {
    TRilevamentoEco r;
    r.Divisione = divisione;
    r.Canali[0].Esaminato = r.Canali[1].Esaminato = true;
    r.Canali[0].Note = std::move(a);
    r.Canali[1].Note = std::move(b);
    r.Canali[0].Programma = programmaA;
    r.Canali[1].Programma = programmaB;
    return r;
}

TEST(ScalaTickDa480, ScalesRoundsToEvenAndKeepsAtLeastOne) {
    struct Caso {
        int32_t divisione;
        int64_t tick;
        int64_t atteso;
    };
    const Caso casi[] = {{480, 15, 15}, {480, 60, 60}, {96, 15, 3}, {96, 20, 4}, {96, 30, 6}, {96, 60, 12},
                         {0, 30, 30},   {960, 15, 30}, {3840, 15, 120}, {1, 30, 1}, {48, 15, 2}, {80, 15, 2}};
    // 48 / 480 x 15 = 1.5 and 80 / 480 x 15 = 2.5 both round to 2.
    for (const Caso& c : casi) {
        EXPECT_EQ(ScalaTickDa480(c.divisione, c.tick), c.atteso) << c.divisione << " " << c.tick;
    }
}

TEST(CopieRitardate, ThreeTestsOnAGuitarLineCopiedLater) {
    struct Caso {
        const char* nome;
        int64_t ritardo;
        bool sequenza;
        bool intero;
        bool sezioni;
        int64_t ritardoRegistrato;
    };
    // Test 1 needs an offset of max(480 div 6, 20) = 80; the smallest lag tried is 30 with a
    // tolerance of 15, so a copy 20 late is found at 30 and one 10 late not at all.
    const Caso casi[] = {
        {"una croma dopo", 240, true, true, false, 225},
        {"venti tick dopo", 20, false, true, false, 30},
        {"dieci tick dopo", 10, false, false, false, 0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const std::vector<TNotaEco> principale = Linea(30, 0);
        TRilevamentoEco r = Coppia(principale, 25, Ritardata(principale, c.ritardo), 27);
        EXPECT_EQ(EcoPerSequenza(r.Canali[0].Note, r.Canali[1].Note, 480, 25, 27), c.sequenza);
        EXPECT_EQ(EcoSfasatoIntero(r, 0, 1), c.intero);
        EXPECT_EQ(r.Canali[1].Copia, c.intero);
        EXPECT_EQ(r.Canali[1].RitardoCopia, c.ritardoRegistrato);
        EXPECT_FALSE(r.Canali[0].Copia);
        if (c.intero) {
            EXPECT_EQ(r.Canali[1].Principale, 0);
            EXPECT_EQ(r.Rapporto, "  eco sfasato: ch2 e' la copia di ch1 con ritardo di " +
                                      std::to_string(c.ritardoRegistrato) +
                                      " tick, note con partner 100% (copia) e 100% (principale)\n");
        }
        EXPECT_TRUE(r.Canali[1].Sezioni.empty());
    }
}

TEST(CopieRitardate, ExtraNotesDefeatTheSequenceTestAndTheWholeSongTestFindsTheCopy) {
    // Three notes of its own before the line: index by index the two channels no longer agree.
    std::vector<TNotaEco> copia = {{0, 40, 90}, {480, 41, 90}, {960, 42, 90}};
    const std::vector<TNotaEco> principale = Linea(30, 1920);
    for (const TNotaEco& n : Ritardata(principale, 240)) copia.push_back(n);
    TRilevamentoEco r = Coppia(principale, 25, copia, 27);
    EXPECT_FALSE(EcoPerSequenza(r.Canali[0].Note, r.Canali[1].Note, 480, 25, 27));
    ASSERT_TRUE(EcoSfasatoIntero(r, 0, 1));
    // Every lag from 225 to 255 scores all 30 notes; ties go to the smallest.
    EXPECT_EQ(r.Canali[1].RitardoCopia, 225);
    EXPECT_EQ(r.Rapporto,
              "  eco sfasato: ch2 e' la copia di ch1 con ritardo di 225 tick, note con partner 91% (copia) e 100% "
              "(principale)\n");
}

TEST(CopieRitardate, TheEarlierChannelCanBeTheCopy) {
    // Channel 1 plays first, channel 0 follows it: the negative lag makes channel 0 the copy.
    const std::vector<TNotaEco> guida = Linea(30, 0);
    TRilevamentoEco r = Coppia(Ritardata(guida, 100), 0, guida, 1);
    ASSERT_TRUE(EcoSfasatoIntero(r, 0, 1));
    EXPECT_TRUE(r.Canali[0].Copia);
    EXPECT_FALSE(r.Canali[1].Copia);
    EXPECT_EQ(r.Canali[0].Principale, 1);
    EXPECT_EQ(r.Canali[0].RitardoCopia, 115);  // -115 is the first lag whose span reaches -100
}

TEST(CopieRitardate, PairsOutsideKeyboardsAndGuitarsOrWithFewNotes) {
    struct Caso {
        const char* nome;
        int note;
        int32_t programmaA;
        int32_t programmaB;
        bool sequenza;
    };
    const Caso casi[] = {
        {"pianoforte e archi", 30, 0, 48, false},  // different families
        {"archi e archi", 30, 48, 49, true},       // one family, but above 31
        {"23 note ciascuno", 23, 25, 27, true},
        {"canale senza programma", 30, -1, -1, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const std::vector<TNotaEco> principale = Linea(c.note, 0);
        TRilevamentoEco r = Coppia(principale, c.programmaA, Ritardata(principale, 120), c.programmaB);
        EXPECT_EQ(EcoPerSequenza(r.Canali[0].Note, r.Canali[1].Note, 480, c.programmaA, c.programmaB), c.sequenza);
        EXPECT_FALSE(EcoSfasatoIntero(r, 0, 1));
        EXPECT_FALSE(EcoSfasatoPerSezioni(r, 0, 1));
        EXPECT_TRUE(r.Rapporto.empty());
    }
}

TEST(CopieRitardate, SequenceTestNeedsEightNotesRhythmPitchesAndAnOffset) {
    const std::vector<TNotaEco> otto = Linea(8, 0);
    EXPECT_TRUE(EcoPerSequenza(otto, Ritardata(otto, 240), 480, 25, 25));
    const std::vector<TNotaEco> sette = Linea(7, 0);
    EXPECT_FALSE(EcoPerSequenza(sette, Ritardata(sette, 240), 480, 25, 25));
    // Together from the start: a doubling, not a sequence echo.
    EXPECT_FALSE(EcoPerSequenza(otto, otto, 480, 25, 25));
    // Another rhythm: the second line in eighth notes.
    EXPECT_FALSE(EcoPerSequenza(Linea(20, 0), Linea(20, 240, 240), 480, 25, 25));
    // Other pitches in the same rhythm.
    EXPECT_FALSE(EcoPerSequenza(Linea(20, 0), Linea(20, 240, 480, 5), 480, 25, 25));
}

TEST(CopieRitardate, SectionsAreReportedAsBarRanges) {
    // The main part plays 48 bars of quarter notes; the copy follows it 120 ticks late only
    // in bars 9-16 and 33-40.
    const std::vector<TNotaEco> principale = Linea(192, 0);
    std::vector<TNotaEco> copia;
    for (const TNotaEco& n : Ritardata(principale, 120)) {
        const int64_t battuta = n.Inizio / 1920 + 1;
        if ((battuta >= 9 && battuta <= 16) || (battuta >= 33 && battuta <= 40)) copia.push_back(n);
    }
    TRilevamentoEco r = Coppia(principale, 4, copia, 5);
    EXPECT_FALSE(EcoSfasatoIntero(r, 0, 1));
    ASSERT_TRUE(EcoSfasatoPerSezioni(r, 0, 1));
    const TCanaleEco& c = r.Canali[1];
    EXPECT_TRUE(c.Copia);
    EXPECT_EQ(c.Principale, 0);
    // Within a window both channels have 16 notes; 105 is the first lag whose span reaches 120.
    EXPECT_EQ(c.RitardoCopia, 105);
    ASSERT_EQ(c.Sezioni.size(), 2u);
    EXPECT_EQ(c.Sezioni[0].Inizio, 8 * 1920);
    EXPECT_EQ(c.Sezioni[0].Fine, 16 * 1920);
    EXPECT_EQ(c.Sezioni[1].Inizio, 32 * 1920);
    EXPECT_EQ(c.Sezioni[1].Fine, 40 * 1920);
    EXPECT_EQ(r.Rapporto,
              "  eco sfasato per sezioni: ch2 e' la copia di ch1 solo in alcune parti del brano (2): battute 9-16 "
              "(ritardo 105 tick); battute 33-40 (ritardo 105 tick).\n");
    EXPECT_FALSE(r.Canali[0].Copia);
}

TEST(CopieRitardate, WindowRefusesAPartDoubledInUnisonAtTheSameTime) {
    // 16 main notes; the other channel copies each 120 ticks late and also doubles the first
    // `unisoni` of them at the same time. More than a quarter in unison refuses the window.
    for (int unisoni : {4, 5}) {
        SCOPED_TRACE(unisoni);
        const std::vector<TNotaEco> principale = Linea(16, 0);
        std::vector<TNotaEco> altra;
        for (int i = 0; i < 16; ++i) {
            if (i < unisoni) altra.push_back(principale[static_cast<size_t>(i)]);
            altra.push_back({principale[static_cast<size_t>(i)].Inizio + 120, principale[static_cast<size_t>(i)].Altezza, 90});
        }
        const TRilevamentoEco r = Coppia(principale, 0, altra, 0);
        TEsitoFinestraEco esito;
        const bool risposta = FinestraEcoSfasato(r, 0, 1, 0, 16 * 480, esito);
        EXPECT_EQ(risposta, unisoni == 4);
        if (risposta) {
            EXPECT_EQ(esito.Ritardo, 105);
            EXPECT_EQ(esito.Copia, 1);
            EXPECT_EQ(esito.Principale, 0);
        }
    }
}

TEST(CopieRitardate, WindowNeedsTwelveNotesOnEachSide) {
    const std::vector<TNotaEco> principale = Linea(11, 0);
    const TRilevamentoEco r = Coppia(principale, 0, Ritardata(principale, 120), 0);
    TEsitoFinestraEco esito;
    EXPECT_FALSE(FinestraEcoSfasato(r, 0, 1, 0, 16 * 480, esito));
    EXPECT_EQ(esito.Copia, -1);
}

TEST(MiglioreRitardo, TiesGoToTheSmallestLag) {
    // Equal peaks at -120 and +120 (each with its two neighbours 15 ticks away).
    const int64_t D = 480;
    std::vector<int32_t> h(2 * D + 1, 0);
    for (int64_t lag : {-135, -120, -105, 105, 120, 135}) h[static_cast<size_t>(lag + D)] = 1;
    EXPECT_EQ(MiglioreRitardo(h, D, D, 15, 30), -120);
    // Lags below the smallest one tried never win, however high their counters.
    std::vector<int32_t> vicino(2 * D + 1, 0);
    vicino[D + 10] = 50;
    EXPECT_EQ(MiglioreRitardo(vicino, D, D, 15, 30), 0);
    // Outside the range asked for nothing counts.
    std::vector<int32_t> lontano(2 * D + 1, 0);
    lontano[D + 300] = 9;
    EXPECT_EQ(MiglioreRitardo(lontano, D, 160, 15, 30), 0);
    EXPECT_EQ(MiglioreRitardo(lontano, D, D, 15, 30), 285);
}

TEST(CopieRitardate, TolerancesFollowTheDivision) {
    // The same guitar line at division 96, the copy 4 ticks late (20 at 480): the smallest lag
    // tried is 6 with a tolerance of 3.
    std::vector<TNotaEco> principale = Linea(30, 0, 96);
    TRilevamentoEco r = Coppia(principale, 25, Ritardata(principale, 4), 27, 96);
    ASSERT_TRUE(EcoSfasatoIntero(r, 0, 1));
    EXPECT_EQ(r.Canali[1].RitardoCopia, 6);
}

}  // namespace
