// Volume-rule proposals from the MIDI file alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "balance/proposte_regole.h"
#include "balance/stato_bilanciamento.h"
#include "balance/regole_volume.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"

namespace {

using namespace canzone_prova;

// One channel's part: a program (-1 none), notes from a first tick, 240 ticks apart.
struct TParte {
    // Zero-based: 9 is the MIDI drum channel, and the same number picks the bit in the mask given
    // to ProponiRegoleVolumeMidi.
    uint8_t Canale;
    int Programma;
    int Note;
    int64_t Inizio;
    int64_t TickProgramma = 0;  // where the program change sits
};

// Holds for songs without tempo events, which run at the MIDI default of 120 bpm; the tempo test
// counts in raw ticks instead.
constexpr int64_t kSecondo = 960;  // ticks per second at 480 per quarter and 120 bpm

class ProposteRegole : public ::testing::Test {
protected:
    // The call under test leaves its guitar count in the global StatoRegoleVolume, which outlives
    // the fixture, so the balance state is reset before the next test.
    void TearDown() override { ReimpostaStatoBilanciamento(); }

    // Puts the tempo events in the first track, even when there are none, then adds one track per
    // part in list order, and returns the path of the written song.
    std::string Canzone(const std::vector<TParte>& parti, TArrayEventi tempi = {}) {
        std::vector<TArrayEventi> tracce{std::move(tempi)};
        for (const TParte& p : parti) {
            TArrayEventi t;
            // The program change goes into the list ahead of the notes whatever its tick. With
            // TickProgramma at 4800 it falls after the last of ten notes, which starts at 2160;
            // that is how the late-change case is made.
            if (p.Programma >= 0) t.push_back(Programma(p.TickProgramma, p.Canale, static_cast<uint8_t>(p.Programma)));
            for (int i = 0; i < p.Note; ++i) AggiungiNota(t, p.Inizio + 240 * i, 200, p.Canale, 60, 90);
            tracce.push_back(std::move(t));
        }
        // Each song needs its own name because a table of cases can write several before the first
        // one is read.
        return ScriviCanzone(dir_.file("brano" + std::to_string(++brani_) + ".mid"), std::move(tracce));
    }

    CartellaTest dir_;
    int brani_ = 0;
};

TEST_F(ProposteRegole, LettersAndLinesFollowTheFamiliesThatPlay) {
    const std::string base = "Base (sempre consigliate): R0, Q0, W0, Y0, S0, H0, T0, B0, P0, F0, G0, C0 - "
                             "bilanciamento iniziale, picchi, cali audio, piatti, accompagnamenti, ruoli, solisti e "
                             "chitarre; Livella Strumenti attiva";
    struct Caso {
        const char* nome;
        std::vector<TParte> parti;
        std::string lettere;
        std::vector<std::string> specifiche;  // the lines after "Specifiche per questo brano:"
        int32_t chitarre;
    };
    // The first two cases bracket a limit: a piano 10 s ahead of the drums (12 - 2) earns A and D,
    // one 7 s ahead (9 - 2) does not. Nineteen drum notes leave the song without drums, so a piano
    // entering at 20 s still counts as opening it. A melodic part counts from 10 notes. Families
    // already covered by the twelve base letters add a line but no letter.
    const std::vector<Caso> casi = {
        {"piano opening 10 s before the drums",
         {{0, 0, 12, 2 * kSecondo}, {9, -1, 30, 12 * kSecondo}},
         "RQWYSHTBPFGCAD",
         {"A0: pianoforte che apre a 2 s prima della batteria: sostiene la parte armonica isolata",
          "D0: riduce lo scarto del primo piano"},
         0},
        {"piano only 7 s before the drums",
         {{0, 0, 12, 2 * kSecondo}, {9, -1, 30, 9 * kSecondo}},
         "RQWYSHTBPFGC",
         {"(nessuna regola particolare: bastano quelle di base)"},
         0},
        {"19 drum notes are no drums",
         {{0, 0, 12, 20 * kSecondo}, {9, -1, 19, 0}},
         "RQWYSHTBPFGCAD",
         {"A0: pianoforte che apre a 20 s prima della batteria: sostiene la parte armonica isolata",
          "D0: riduce lo scarto del primo piano"},
         0},
        {"every family, base letters not repeated",
         {{0, 33, 10, 0},
          {1, 48, 10, 3 * kSecondo},
          {2, 90, 10, 5 * kSecondo},
          {3, 4, 10, kSecondo},
          {4, 56, 10, 0},
          {5, 81, 10, 0},
          {6, 25, 10, 0},
          {9, -1, 40, 0}},
         "RQWYSHTBPFGCI",
         {"B0: basso presente: decisione di base per ruolo",
          "P0: archi/pad su 2 canali (il primo a 3 s): restano sotto la batteria",
          "G0: 2 canali di fiati/synth solisti: correzione della frase solista",
          "I0: solisti lunghi incerti: tetto sul volume", "F0: fascia accompagnamento/incerto per i solisti",
          "C0: 1 canale di chitarra: offset stabile per frase"},
         1},
        {"a channel of 9 notes does not count",
         {{0, 0, 10, 0}, {1, 26, 9, 0}, {2, 48, 10, 0}},
         "RQWYSHTBPFGCAD",
         {"P0: archi/pad su 1 canale (il primo a 0 s): restano sotto la batteria",
          "A0: pianoforte che apre a 0 s prima della batteria: sostiene la parte armonica isolata",
          "D0: riduce lo scarto del primo piano"},
         0},
        {"a late program change still names the instrument",
         {{0, 27, 10, 0, 5 * kSecondo}},
         "RQWYSHTBPFGC",
         {"C0: 1 canale di chitarra: offset stabile per frase"},
         1},
    };
    for (const Caso& c : casi) {
        const std::string midi = Canzone(c.parti);
        std::string lettere = "x";
        std::vector<std::string> righe;
        ASSERT_TRUE(ProponiRegoleVolumeMidi(midi, lettere, &righe, 0)) << c.nome;
        EXPECT_EQ(lettere, c.lettere) << c.nome;
        std::vector<std::string> attese = {base, "", "Specifiche per questo brano:"};
        attese.insert(attese.end(), c.specifiche.begin(), c.specifiche.end());
        EXPECT_EQ(righe, attese) << c.nome;
        EXPECT_EQ(StatoRegoleVolume.UltimoNumChitarre, c.chitarre) << c.nome;
    }
}

TEST_F(ProposteRegole, NothingToProposeLeavesTheLinesAlone) {
    const std::vector<std::string> prima = {"riga del chiamante"};
    struct Caso {
        const char* nome;
        std::string midi;
        uint16_t maschera;
    };
    const std::vector<Caso> casi = {
        {"drums and short parts", Canzone({{9, -1, 50, 0}, {0, 0, 9, 0}, {1, 25, 5, 0}}), 0},
        {"the only part is masked", Canzone({{9, -1, 50, 0}, {3, 25, 40, 0}}), 1u << 3},
        {"missing file", dir_.file("manca.mid"), 0},
        {"not a MIDI file", [this] {
             // This file exists and can be read, but starts with RIFF where a MIDI file has MThd,
             // so the refusal comes from its content.
             ScriviFile(dir_.file("rotto.mid"), {'R', 'I', 'F', 'F', 0, 0, 0, 0});
             return dir_.file("rotto.mid");
         }(),
         0},
        {"empty name", "", 0},
    };
    for (const Caso& c : casi) {
        // A stale count from an earlier song: a refusal has to clear it along with the letters,
        // while the caller's lines stay as they were.
        StatoRegoleVolume.UltimoNumChitarre = 7;
        std::string lettere = "x";
        std::vector<std::string> righe = prima;
        EXPECT_FALSE(ProponiRegoleVolumeMidi(c.midi, lettere, &righe, c.maschera)) << c.nome;
        EXPECT_EQ(lettere, "") << c.nome;
        EXPECT_EQ(righe, prima) << c.nome;
        EXPECT_EQ(StatoRegoleVolume.UltimoNumChitarre, 0) << c.nome;
    }
}

TEST_F(ProposteRegole, AMaskedGuitarIsNotCounted) {
    const std::string midi = Canzone({{0, 0, 20, 0}, {2, 25, 40, 0}, {3, 26, 40, 0}, {9, -1, 40, 0}});
    std::string lettere;
    // Bit 2 hides the guitar on channel 2 and leaves the one on channel 3, hence 1. With both bits
    // set the count is 0, yet the call still succeeds, because the piano on channel 0 gives it
    // something to propose. The lines may be null.
    ASSERT_TRUE(ProponiRegoleVolumeMidi(midi, lettere, nullptr, 1u << 2));
    EXPECT_EQ(StatoRegoleVolume.UltimoNumChitarre, 1);
    ASSERT_TRUE(ProponiRegoleVolumeMidi(midi, lettere, nullptr, (1u << 2) | (1u << 3)));
    EXPECT_EQ(StatoRegoleVolume.UltimoNumChitarre, 0);
}

TEST_F(ProposteRegole, EntriesAreTimedThroughTheTempoChanges) {
    // 120 bpm for two beats (1 s), then 30 bpm: the piano enters at 1 s, the pad two beats
    // later at 5 s, the drums at 13 s, 12 s after the piano.
    TArrayEventi tempi = {Tempo(0, 500000), Tempo(960, 2000000)};
    // If the first tempo ran on, the pad would enter at 1920 / 960 = 2 s and the drums at 3840 /
    // 960 = 4 s, only 3 s after the piano, and A and D would be lost.
    const std::string midi =
        Canzone({{0, 0, 12, 960}, {1, 50, 12, 960 + 480 * 2}, {9, -1, 30, 960 + 480 * 6}}, std::move(tempi));
    std::string lettere;
    std::vector<std::string> righe;
    ASSERT_TRUE(ProponiRegoleVolumeMidi(midi, lettere, &righe, 0));
    EXPECT_EQ(lettere, "RQWYSHTBPFGCAD");
    ASSERT_GE(righe.size(), 5u);
    EXPECT_EQ(righe[3], "P0: archi/pad su 1 canale (il primo a 5 s): restano sotto la batteria");
    EXPECT_EQ(righe[4], "A0: pianoforte che apre a 1 s prima della batteria: sostiene la parte armonica isolata");
}

}  // namespace
