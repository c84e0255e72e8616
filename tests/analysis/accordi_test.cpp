// Chords per bar and section intensity on songs built in code.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "analysis/accordi.h"
#include "analysis/brani_prova.h"
#include "support/file_temp.h"

namespace {

constexpr int64_t kBattuta = 1920;  // 4/4 at 480

std::array<double, 12> Profilo(std::initializer_list<int> classi) {
    std::array<double, 12> p{};
    for (int c : classi) p[static_cast<size_t>(c)] += 1.0;
    return p;
}

TEST(PunteggioAccordo, TemplatesAndBassBonus) {
    struct Caso {
        const char* nome;
        std::array<double, 12> profilo;
        std::array<double, 12> bassi;
        double punteggio;
        int fondamentale;
        TModoAccordo modo;
    };
    const std::array<double, 12> nessuno{};
    const Caso casi[] = {
        {"do maggiore, basso do", Profilo({0, 4, 7}), Profilo({0}), 1.1, 0, amMaggiore},
        {"do maggiore, basso mi (terza)", Profilo({0, 4, 7}), Profilo({4}), 1.03, 0, amMaggiore},
        {"do maggiore senza basso", Profilo({0, 4, 7}), nessuno, 1.0, 0, amMaggiore},
        // The triads on C minor and E-flat major hold only 3/4 of the energy: 0.75 each.
        {"do minore settima", Profilo({0, 3, 7, 10}), nessuno, 1.0, 0, amMinore7},
        {"sol settima", Profilo({7, 11, 2, 5}), Profilo({7}), 1.1, 7, amDominante7},
        {"fa maggiore settima", Profilo({5, 9, 0, 4}), Profilo({5}), 1.1, 5, amMaggiore7},
        {"si diminuito", Profilo({11, 2, 5}), Profilo({11}), 1.1, 11, amDiminuito},
        {"la minore", Profilo({9, 0, 4}), Profilo({9}), 1.1, 9, amMinore},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const TPunteggioAccordo p = PunteggioAccordo(c.profilo, c.bassi);
        EXPECT_NEAR(p.Punteggio, c.punteggio, 1e-12);
        EXPECT_EQ(p.Fondamentale, c.fondamentale);
        EXPECT_EQ(ModoModello(p.Modello), c.modo);
    }
    EXPECT_EQ(PunteggioAccordo(nessuno, Profilo({0})).Punteggio, -1.0);
    // A pitch class below 5 % of the energy counts as missing: C major with a faint E.
    std::array<double, 12> debole = Profilo({0, 7});
    debole[4] = 0.04;
    EXPECT_NEAR(PunteggioAccordo(debole, nessuno).Punteggio, (1.6 / 2.6) * 1.0, 1e-12);
}

// Whole-bar notes (held equally) for each listed chord, one bar each; empty lists leave the bar empty.
std::vector<TArrayEventi> BattuteAccordi(const std::vector<std::vector<uint8_t>>& battute, uint8_t canale = 0) {
    TArrayEventi t;
    for (size_t b = 0; b < battute.size(); ++b) {
        for (uint8_t nota : battute[b]) AggiungiNota(t, static_cast<int64_t>(b) * kBattuta, kBattuta, canale, nota);
    }
    return {t};
}

class Accordi : public ::testing::Test {
protected:
    std::string Scrivi(const std::vector<TArrayEventi>& tracce) {
        const std::string percorso = cartella_.file("brano" + std::to_string(n_++) + ".mid");
        ScriviBrano(percorso, tracce);
        return percorso;
    }
    CartellaTest cartella_;
    int n_ = 0;
};

TEST_F(Accordi, OneChordPerBar) {
    const std::string brano = Scrivi(BattuteAccordi({{36, 60, 64, 67},   // C major over a low C
                                              {},                 // empty bar
                                              {48, 60, 63, 67, 70},  // C minor seventh
                                              {45, 60, 64, 69},   // A minor
                                              {43, 59, 62, 65},   // G seventh
                                              {47, 62, 65},       // B diminished
                                              {41, 60, 64, 69}}));  // F major seventh
    struct Atteso {
        int fondamentale;
        TModoAccordo modo;
        double confidenza;
    };
    const Atteso attesi[] = {{0, amMaggiore, 1.0}, {0, amIndeterminato, 0.0}, {0, amMinore7, 1.0}, {9, amMinore, 1.0},
                             {7, amDominante7, 1.0}, {11, amDiminuito, 1.0}, {5, amMaggiore7, 1.0}};
    const std::vector<int32_t> canali = {0};
    TAccordiRilevatiArray accordi;
    ASSERT_TRUE(RilevaAccordiDaCanali(brano, canali, accordi));
    ASSERT_EQ(accordi.size(), std::size(attesi));
    for (size_t b = 0; b < accordi.size(); ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(accordi[b].Tick, static_cast<int64_t>(b) * kBattuta);
        EXPECT_EQ(accordi[b].Fondamentale, attesi[b].fondamentale);
        EXPECT_EQ(accordi[b].Modo, attesi[b].modo);
        EXPECT_DOUBLE_EQ(accordi[b].Confidenza, attesi[b].confidenza);
        EXPECT_EQ(accordi[b].Fondamentale2, attesi[b].fondamentale);
        EXPECT_EQ(accordi[b].Modo2, attesi[b].modo);
        EXPECT_FALSE(accordi[b].DueAccordi);
    }
}

// C major for the first half of each bar, G seventh for the second, at the given bar length.
// (With G major instead the whole bar reads as C major seventh too well to split it.)
TArrayEventi DoPoiSol(int64_t battuta, int battute) {
    TArrayEventi t;
    for (int b = 0; b < battute; ++b) {
        const int64_t inizio = b * battuta;
        for (uint8_t nota : {48, 64, 67}) AggiungiNota(t, inizio, battuta / 2, 0, nota);
        for (uint8_t nota : {43, 59, 62, 65}) AggiungiNota(t, inizio + battuta / 2, battuta / 2, 0, nota);
    }
    return t;
}

TEST_F(Accordi, TwoChordsWhenTheBarDividesEvenly) {
    struct Caso {
        const char* nome;
        int numeratore;
        int potenza;
        int64_t battuta;
        bool dueAccordi;
    };
    const Caso casi[] = {
        {"4/4", 4, 2, 1920, true},
        {"3/4: numeratore dispari", 3, 2, 1440, false},
        {"6/8: due tempi puntati", 6, 3, 1440, true},
    };
    const std::vector<int32_t> canali = {0};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        TArrayEventi t = DoPoiSol(c.battuta, 4);
        t.insert(t.begin(), EventoFirmaTempo(0, static_cast<uint8_t>(c.numeratore), static_cast<uint8_t>(c.potenza)));
        TAccordiRilevatiArray accordi;
        ASSERT_TRUE(RilevaAccordiDaCanali(Scrivi({t}), canali, accordi));
        ASSERT_EQ(accordi.size(), 4u);
        const TAccordoRilevato& a = accordi[1];
        EXPECT_EQ(a.Tick, c.battuta);
        EXPECT_EQ(a.DueAccordi, c.dueAccordi);
        if (c.dueAccordi) {
            EXPECT_EQ(a.Fondamentale, 0);
            EXPECT_EQ(a.Modo, amMaggiore);
            EXPECT_EQ(a.Fondamentale2, 7);
            EXPECT_EQ(a.Modo2, amDominante7);
            EXPECT_DOUBLE_EQ(a.Confidenza, 1.0);
            EXPECT_DOUBLE_EQ(a.Confidenza2, 1.0);
        } else {
            // The whole bar: C and G share the bass, C comes first and wins the root bonus.
            EXPECT_EQ(a.Fondamentale, 0);
            EXPECT_EQ(a.Modo, amMaggiore7);
            EXPECT_EQ(a.Modo2, amMaggiore7);
        }
    }
}

TEST_F(Accordi, SecondFormReturnsTheBarMapItUsed) {
    const std::vector<int32_t> canali = {0};
    // 3/4 for two bars, then 4/4: the bar map is used.
    TArrayEventi t;
    t.push_back(EventoFirmaTempo(0, 3, 2));
    t.push_back(EventoFirmaTempo(2880, 4, 2));
    for (int64_t inizio : {int64_t{0}, int64_t{1440}, int64_t{2880}, int64_t{4800}}) {
        for (uint8_t nota : {36, 60, 64, 67}) AggiungiNota(t, inizio, 400, 0, nota);
    }
    TAccordiRilevatiArray accordi;
    TMappaBattute mappa;
    ASSERT_TRUE(RilevaAccordiDaCanali(Scrivi({t}), canali, accordi, mappa));
    EXPECT_FALSE(mappa.Regolare);
    ASSERT_EQ(accordi.size(), 4u);
    EXPECT_EQ(accordi[1].Tick, 1440);
    EXPECT_EQ(accordi[2].Tick, 2880);
    EXPECT_EQ(accordi[3].Tick, 4800);
    // A regular song uses bars of fixed length and says so.
    ASSERT_TRUE(RilevaAccordiDaCanali(Scrivi(BattuteAccordi({{60, 64, 67}, {60, 64, 67}})), canali, accordi, mappa));
    EXPECT_TRUE(mappa.Regolare);
    EXPECT_EQ(accordi.size(), 2u);
}

TEST_F(Accordi, OnlyTheListedChannelsAndNotesWithoutEndLastABeat) {
    std::vector<TArrayEventi> tracce = BattuteAccordi({{36, 60, 64, 67}});
    TArrayEventi altro;
    AggiungiNota(altro, 0, kBattuta, 1, 61);
    AggiungiNota(altro, 0, kBattuta, 1, 66);
    tracce.push_back(altro);
    // Note-ons without note-offs on channel 2: one quarter note each.
    tracce.push_back({Nota(0, 2, 57, 90), Nota(0, 2, 60, 90), Nota(0, 2, 64, 90)});
    const std::string brano = Scrivi(tracce);
    TAccordiRilevatiArray accordi;
    const std::vector<int32_t> primo = {0};
    ASSERT_TRUE(RilevaAccordiDaCanali(brano, primo, accordi));
    EXPECT_EQ(accordi[0].Modo, amMaggiore);
    EXPECT_DOUBLE_EQ(accordi[0].Confidenza, 1.0);
    const std::vector<int32_t> terzo = {2};
    ASSERT_TRUE(RilevaAccordiDaCanali(brano, terzo, accordi));
    ASSERT_EQ(accordi.size(), 1u);
    EXPECT_EQ(accordi[0].Fondamentale, 9);
    EXPECT_EQ(accordi[0].Modo, amMinore);

    const std::vector<int32_t> nessuno;
    const std::vector<int32_t> vuoto = {5};
    EXPECT_FALSE(RilevaAccordiDaCanali(brano, nessuno, accordi));
    EXPECT_FALSE(RilevaAccordiDaCanali(brano, vuoto, accordi));
    EXPECT_TRUE(accordi.empty());
    EXPECT_FALSE(RilevaAccordiDaCanali(cartella_.file("manca.mid"), primo, accordi));
    EXPECT_FALSE(RilevaAccordiDaCanali("", primo, accordi));
}

TEST_F(Accordi, StrayLateNoteDoesNotMakeMillionsOfBars) {
    TArrayEventi t = BattuteAccordi({{60, 64, 67}})[0];
    AggiungiNota(t, int64_t{1} << 31, 10, 0, 60);
    TAccordiRilevatiArray accordi;
    const std::vector<int32_t> canali = {0};
    ASSERT_TRUE(RilevaAccordiDaCanali(Scrivi({t}), canali, accordi));
    EXPECT_LE(accordi.size(), 20000u);
    EXPECT_EQ(accordi[0].Modo, amMaggiore);
}

// n bars of eight notes; the bars in [forteDa, forteA] are played at velocity 120, the rest at 60.
std::vector<TArrayEventi> Sezioni(int battute, int forteDa, int forteA, uint8_t canaleForte = 0) {
    TArrayEventi t;
    for (int b = 0; b < battute; ++b) {
        const bool forte = b >= forteDa && b <= forteA;
        for (int i = 0; i < 8; ++i) {
            AggiungiNota(t, b * kBattuta + i * 240, 200, forte ? canaleForte : 0, 60, forte ? 120 : 60);
        }
    }
    return {t};
}

std::vector<int64_t> Inizi(int battute) {
    std::vector<int64_t> inizi;
    for (int b = 0; b < battute; ++b) inizi.push_back(b * kBattuta);
    return inizi;
}

TEST_F(Accordi, SectionIntensity) {
    struct Caso {
        const char* nome;
        int battute;
        int forteDa, forteA;
        std::vector<int32_t> esclusi;
        std::vector<int32_t> attesi;
    };
    const Caso casi[] = {
        {"ritornello di 6 battute su 20", 20, 8, 13, {},
         {0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 0, 0}},
        {"7 battute", 7, 2, 4, {}, std::vector<int32_t>(7, 1)},
        {"tutte uguali", 12, 99, 99, {}, std::vector<int32_t>(12, 1)},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        TIntensitaSezioniArray livelli;
        const std::vector<int64_t> inizi = Inizi(c.battute);
        ASSERT_TRUE(CalcolaIntensitaSezioni(Scrivi(Sezioni(c.battute, c.forteDa, c.forteA)), c.esclusi, inizi, livelli));
        EXPECT_EQ(livelli, c.attesi);
    }
}

TEST_F(Accordi, SectionIntensityLeavesOutChannelsAndNotesPastTheEnd) {
    // The loud chorus is on channel 3; left out, the song has no loud part (and channel 0 pauses there).
    const std::string brano = Scrivi(Sezioni(20, 8, 13, 3));
    const std::vector<int64_t> inizi = Inizi(20);
    TIntensitaSezioniArray livelli;
    const std::vector<int32_t> tre = {3};
    ASSERT_TRUE(CalcolaIntensitaSezioni(brano, tre, inizi, livelli));
    EXPECT_EQ(livelli[10], 0);
    // Counted only up to one bar after the last bar start: with 8 of the 20 bars the chorus is past the end.
    const std::vector<int64_t> otto = Inizi(8);
    ASSERT_TRUE(CalcolaIntensitaSezioni(Scrivi(Sezioni(20, 8, 13)), {}, otto, livelli));
    EXPECT_EQ(livelli, std::vector<int32_t>(8, 1));

    EXPECT_FALSE(CalcolaIntensitaSezioni(brano, {}, {}, livelli));
    EXPECT_TRUE(livelli.empty());
    EXPECT_FALSE(CalcolaIntensitaSezioni(cartella_.file("manca.mid"), {}, inizi, livelli));
    EXPECT_EQ(livelli, std::vector<int32_t>(20, 1));
}

}  // namespace
