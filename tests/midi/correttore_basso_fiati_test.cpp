// What the letters B, C and F switch in the whole corrector for the guitar figure, chord and
// slide passes, the bass pass and the wind passes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "midi/correttore.h"
#include "midi/passo_midi.h"
#include "midi/stato_midi.h"
#include "platform/file_binario.h"
#include "support/canzone_densa.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"
#include "support/note_traccia.h"

namespace {

using canzone_prova::Programma;
using canzone_prova::ScriviCanzone;
using note_traccia::BendCanale;
using note_traccia::BendDi;
using note_traccia::NoteSuonate;
using note_traccia::Suona;
using Note = std::vector<note_traccia::TNotaSuonata>;
using Bend = std::vector<note_traccia::TBendLetto>;

class CorrettoreBassoFiati : public testing::Test {
protected:
    void SetUp() override { ReimpostaStatoMidiCorrector(); }
    void TearDown() override { ReimpostaStatoMidiCorrector(); }

    // The song's single track after the corrector ran with the given letters.
    TArrayEventi Corretta(const std::string& gruppi, const TArrayEventi& traccia) {
        StatoMidiCorrector.GruppiCorrezione = gruppi;
        std::string uscita;
        EXPECT_TRUE(CorreggiEspressioneFiati(ScriviCanzone(cartella_.file("in.mid"), {traccia}), uscita, false));
        TFileMidiTracce file;
        EXPECT_TRUE(LeggiFileMidiTracce(uscita, file));
        std::filesystem::remove(uscita);
        StatoMidiCorrector.ChiusureFiatiRapporto.Prendi();
        return file.Tracce.empty() ? TArrayEventi{} : file.Tracce[0];
    }

    CartellaTest cartella_;
};

TEST_F(CorrettoreBassoFiati, LetterBFoldsABassBendIntoTheNote) {
    TArrayEventi t = {Programma(0, 1, 33), BendDi(0, 1, 4096)};
    Suona(t, 0, 960, 1, 40, 90);
    const TArrayEventi con = Corretta("B", t);
    EXPECT_EQ(NoteSuonate(con, 1), (Note{{0, 960, 41, 90}}));
    EXPECT_EQ(BendCanale(con, 1), (Bend{{0, 0}}));
    const TArrayEventi senza = Corretta("CF", t);
    EXPECT_EQ(NoteSuonate(senza, 1), (Note{{0, 960, 40, 90}}));
    EXPECT_EQ(BendCanale(senza, 1), (Bend{{0, 4096}}));
}

TEST_F(CorrettoreBassoFiati, LetterBTakesBassesIntoTheSlidePass) {
    // Three touching semitones of 100 ms become one note 38; the bass pass that runs right
    // after centres the glide's bends (every step beyond 120 goes), so the note plays 38
    // from the first onset.
    TArrayEventi t = {Programma(0, 1, 33)};
    for (int i = 0; i < 3; ++i) Suona(t, 960 + 96 * i, 960 + 96 * (i + 1), 1, static_cast<uint8_t>(36 + i));
    const TArrayEventi con = Corretta("B", t);
    EXPECT_EQ(NoteSuonate(con, 1), (Note{{960, 1248, 38, 100}}));
    EXPECT_EQ(BendCanale(con, 1), (Bend{{960, 0}, {1056, 0}, {1152, 0}}));
    const TArrayEventi senza = Corretta("CF", t);
    EXPECT_EQ(NoteSuonate(senza, 1), NoteSuonate(note_traccia::Traccia(t), 1));
    EXPECT_TRUE(BendCanale(senza, 1).empty());
}

TEST_F(CorrettoreBassoFiati, LetterCCorrectsGuitarChordsAndJoinsDistortedRestrikes) {
    TArrayEventi t = {Programma(0, 2, 28), Programma(0, 3, 30), Programma(0, 1, 33)};
    for (const uint8_t n : {60, 65, 67}) Suona(t, 0, 960, 2, n);
    Suona(t, 100, 400, 1, 64);      // the bass plays the major third
    Suona(t, 0, 960, 3, 52);        // a distorted guitar re-strikes its note 3 ticks later
    Suona(t, 963, 1920, 3, 52);
    const TArrayEventi con = Corretta("C", t);
    EXPECT_EQ(NoteSuonate(con, 2), (Note{{0, 960, 60, 100}, {0, 960, 64, 100}, {0, 960, 67, 100}}));
    EXPECT_EQ(NoteSuonate(con, 3), (Note{{0, 1920, 52, 100}}));
    const TArrayEventi senza = Corretta("BF", t);
    EXPECT_EQ(NoteSuonate(senza, 2), (Note{{0, 960, 60, 100}, {0, 960, 65, 100}, {0, 960, 67, 100}}));
    EXPECT_EQ(NoteSuonate(senza, 3).size(), 2u);
}

TEST_F(CorrettoreBassoFiati, LetterFCentresBendsUnderWindChords) {
    TArrayEventi t = {Programma(0, 4, 56), BendDi(480, 4, 1000), Programma(0, 5, 61), BendDi(480, 5, 1000)};
    Suona(t, 0, 960, 4, 60);
    Suona(t, 10, 960, 4, 64);
    Suona(t, 0, 960, 5, 60);
    EXPECT_EQ(BendCanale(Corretta("F", t), 4), (Bend{{480, 0}}));
    EXPECT_EQ(BendCanale(Corretta("F", t), 5), (Bend{{480, 0}}));  // brass section: one note is enough
    EXPECT_EQ(BendCanale(Corretta("BC", t), 4), (Bend{{480, 1000}}));
    EXPECT_EQ(BendCanale(Corretta("BC", t), 5), (Bend{{480, 1000}}));
}

TEST_F(CorrettoreBassoFiati, LetterFBringsLoudReedsToTheSongsLevel) {
    // A piano at 80, a sax at 110 and a celesta at 120 that does not count in the reference.
    TArrayEventi t = {Programma(0, 0, 0), Programma(0, 4, 65), Programma(0, 6, 8)};
    for (int i = 0; i < 8; ++i) {
        Suona(t, 480 * i, 480 * i + 200, 0, 60, 80);
        Suona(t, 480 * i, 480 * i + 200, 4, 72, 110);
        Suona(t, 480 * i, 480 * i + 200, 6, 84, 120);
    }
    const auto velocita = [](const TArrayEventi& traccia, uint8_t canale) {
        std::vector<int> v;
        for (const auto& n : NoteSuonate(traccia, canale)) v.push_back(n.Velocita);
        return v;
    };
    const TArrayEventi con = Corretta("F", t);
    EXPECT_EQ(velocita(con, 4), std::vector<int>(8, 80));
    EXPECT_EQ(velocita(con, 6), std::vector<int>(8, 120));
    EXPECT_EQ(velocita(Corretta("BC", t), 4), std::vector<int>(8, 110));
}

// The passes see real songs and the dense one with every group letter on: the run succeeds,
// every note-on still meets a note-off, and two runs give the same bytes.
TEST_F(CorrettoreBassoFiati, RealAndDenseSongsComeOutWhole) {
    std::vector<std::string> brani;
    for (const auto& f : std::filesystem::directory_iterator("/usr/share/games/dink/dink/Sound"))
        if (f.path().extension() == ".mid") brani.push_back(f.path().string());
    const std::string densa = cartella_.file("densa.mid");
    platform::ScriviFileBinario(densa, canzone_densa::CanzoneDensaBytes());
    brani.push_back(densa);
    for (const std::string& brano : brani) {
        std::vector<uint8_t> corsa[2];
        for (auto& bytes : corsa) {
            StatoMidiCorrector.GruppiCorrezione = "FAVMBCPRG";
            std::string uscita;
            ASSERT_TRUE(CorreggiEspressioneFiati(brano, uscita, false)) << brano;
            ASSERT_TRUE(platform::LeggiFileBinario(uscita, bytes));
            TFileMidiTracce file;
            ASSERT_TRUE(LeggiFileMidiTracce(uscita, file));
            std::filesystem::remove(uscita);
            for (const TArrayEventi& t : file.Tracce)
                for (uint8_t c = 0; c < 16; ++c)
                    for (const auto& n : NoteSuonate(t, c)) EXPECT_GE(n.Fine, n.Inizio) << brano << " ch" << int{c};
        }
        StatoMidiCorrector.ChiusureFiatiRapporto.Prendi();
        EXPECT_EQ(corsa[0], corsa[1]) << brano;
    }
}

}  // namespace
