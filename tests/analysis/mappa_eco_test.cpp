#include "analysis/mappa_eco.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/canzone_prova.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;
using namespace canzone_prova;

// At 120 bpm and 480 ticks per quarter one second is 960 ticks.
constexpr int64_t kSecondo = 960;

// n notes of rising pitch every half second on the channel, starting at inizio.
TArrayEventi Frase(uint8_t canale, int n, int64_t inizio, int64_t passo = kSecondo / 2) {
    TArrayEventi t;
    for (int i = 0; i < n; ++i) AggiungiNota(t, inizio + i * passo, 100, canale, static_cast<uint8_t>(60 + i % 12), 100);
    return t;
}

TArrayEventi Insieme(std::initializer_list<TArrayEventi> parti) {
    TArrayEventi t;
    for (const TArrayEventi& p : parti) t.insert(t.end(), p.begin(), p.end());
    return t;
}

struct TCasoMappa {
    const char* Nome;
    int64_t Ritardo;  // ticks of the copy on channel 1 behind channel 0
    int Note;
    int32_t Atteso;   // main channel found for channel 1
};

TEST(RilevaMappaEco, DelayWindowAndNoteCount) {
    CartellaTest cartella;
    const TCasoMappa casi[] = {
        {"a quarter second behind", kSecondo / 4, 10, 0}, {"0.07 s is too close", 67, 10, 1},
        {"0.6 s is too far", 576, 10, 1},              {"unison is no echo", 0, 10, 1},
        {"seven notes are too few", kSecondo / 4, 7, 1}, {"eight are enough", kSecondo / 4, 8, 0},
    };
    for (const TCasoMappa& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        const std::string nome = ScriviCanzone(cartella.file("eco.mid"),
                                               {Insieme({Frase(0, caso.Note, 0), Frase(1, caso.Note, caso.Ritardo)})});
        const TMappaEco mappa = RilevaMappaEco(nome);
        EXPECT_EQ(mappa.Principale[1], caso.Atteso);
        EXPECT_EQ(mappa.Principale[0], 0);
        EXPECT_NEAR(mappa.Ritardo[1], caso.Atteso == 0 ? 0.25 : 0.0, 1e-4);
    }
}

TEST(RilevaMappaEco, ChannelsInTracksOfTheirOwnFollowTheConductorsTempo) {
    // At 60 bpm 120 ticks are a quarter second; read at the 120 bpm the later tracks would
    // have without the conductor's tempo they would be 0.125 s.
    CartellaTest cartella;
    const std::string nome = ScriviCanzone(cartella.file("tracce.mid"),
                                           {{Tempo(0, 1000000)}, Frase(0, 10, 0, 480), Frase(1, 10, 120, 480)});
    const TMappaEco mappa = RilevaMappaEco(nome);
    EXPECT_EQ(mappa.Principale[1], 0);
    EXPECT_NEAR(mappa.Ritardo[1], 0.25, 1e-4);
}

TEST(RilevaMappaEco, DrumsCopiesOfCopiesAndMutualRepeats) {
    CartellaTest cartella;
    // Channel 2 repeats channel 1 0.3 s later, itself a copy of channel 0: channel 2 is its
    // own main channel again. The drums copying channel 0 are never an echo.
    std::string nome = ScriviCanzone(cartella.file("copie.mid"),
                                     {Insieme({Frase(0, 10, 0), Frase(1, 10, 240), Frase(2, 10, 240 + 288), Frase(9, 10, 240)})});
    TMappaEco mappa = RilevaMappaEco(nome);
    EXPECT_EQ(mappa.Principale[1], 0);
    EXPECT_EQ(mappa.Principale[2], 2);
    EXPECT_EQ(mappa.Ritardo[2], 0.0);
    EXPECT_EQ(mappa.Principale[9], 9);

    // Channels 3 and 5 alternate on one pitch: each repeats the other; the lower one is main.
    TArrayEventi alterni;
    for (int i = 0; i < 10; ++i) {
        AggiungiNota(alterni, i * 480, 100, 3, 64, 100);
        AggiungiNota(alterni, i * 480 + 240, 100, 5, 64, 100);
    }
    nome = ScriviCanzone(cartella.file("alterni.mid"), {alterni});
    mappa = RilevaMappaEco(nome);
    EXPECT_EQ(mappa.Principale[3], 3);
    EXPECT_EQ(mappa.Principale[5], 3);
    EXPECT_EQ(RilevaMappaEco(cartella.file("missing.mid")).Principale[5], 5);
}

TEST(CanaleEco, CachedPerFileAndAge) {
    CartellaTest cartella;
    const std::string nome = cartella.file("cache.mid");
    ScriviCanzone(nome, {Insieme({Frase(0, 10, 0), Frase(1, 10, 240)})});
    double ritardo = -1;
    EXPECT_EQ(CanaleEco(nome, 1, ritardo), 0);
    EXPECT_NEAR(ritardo, 0.25, 1e-4);
    EXPECT_EQ(CanaleEco(nome, 0, ritardo), 0);
    EXPECT_EQ(ritardo, 0.0);
    EXPECT_EQ(CanaleEco(nome, 16, ritardo), 16);

    // Rewritten without the copy but with the old age, the file is not read again.
    const auto eta = fs::last_write_time(nome);
    ScriviCanzone(nome, {Frase(0, 10, 0)});
    fs::last_write_time(nome, eta);
    EXPECT_EQ(CanaleEco(nome, 1, ritardo), 0);
    fs::last_write_time(nome, eta + std::chrono::seconds(5));
    EXPECT_EQ(CanaleEco(nome, 1, ritardo), 1);
    EXPECT_EQ(ritardo, 0.0);
}

}  // namespace
