/*
 * Checks the pass that removes the pitch bends of one channel when its bend range is wide and its
 * notes lie low. Small songs are put together from a range, notes and bends, written to a file and
 * run through the pass, which writes a second file and leaves a report in StatoMidiTaglio when it
 * has removed something. Return value, output file and report are checked together, since they
 * have to agree.
 */
#include "analysis/bend_larghi.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/stato_midi_taglio.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/midi_eventi.h"

namespace {

namespace fs = std::filesystem;
using namespace midi_eventi;

// Controllers 101 and 100 choose a registered parameter and 6 sets its value; parameter 0/0 is the
// bend range in semitones. The value has to come last, because it applies to the parameter chosen
// before it.
TArrayEventi CampoBend(uint8_t canale, uint8_t msb, uint8_t lsb, uint8_t semitoni) {
    return {Controllo(0, canale, 101, msb), Controllo(0, canale, 100, lsb), Controllo(0, canale, 6, semitoni)};
}

// Notes of 5 ticks, one every 10 ticks from tick 10, so two calls for one track sound in pairs.
TArrayEventi NoteDa(uint8_t canale, std::vector<uint8_t> note) {
    TArrayEventi e;
    int64_t tick = 10;
    for (uint8_t n : note) {
        e.push_back(Nota(tick, canale, n, 90));
        e.push_back(NotaOff(tick + 5, canale, n));
        tick += 10;
    }
    return e;
}

// The pitches 36 to 43 out of order: sorted, the upper middle one is 40, while the fifth as listed
// is 41.
const std::vector<uint8_t> kOttoBasse = {43, 36, 42, 37, 41, 38, 40, 39};

TArrayEventi Traccia(std::initializer_list<TArrayEventi> parti) {
    TArrayEventi t;
    for (const TArrayEventi& p : parti) t.insert(t.end(), p.begin(), p.end());
    // Stable, so events of one tick keep the order of the parts and the three controllers of a
    // range stay in sequence.
    std::stable_sort(t.begin(), t.end(), [](const TEventoMidi& a, const TEventoMidi& b) { return a.Tick < b.Tick; });
    t.push_back(FineTraccia(t.empty() ? 0 : t.back().Tick));
    return t;
}

// Three bends on channel 1, the centred one at tick 33 included, and one on channel 2 that has to
// survive.
const TArrayEventi kBend = {Bend(12, 1, 0, 80), Bend(33, 1, 0, 64), Bend(34, 2, 0, 70), Bend(200, 1, 0, 90)};

struct TCasoBend {
    const char* Nome;
    std::vector<TArrayEventi> Tracce;
    std::string Rapporto;  // empty: the pass leaves the channel alone
};

// Tries the limits from both sides: range 4 against 5, seven notes against eight, median 60
// against 59. Reports number channels from one, so channel 1 appears as ch2.
std::vector<TCasoBend> CasiBend() {
    return {
        {"a range of 5 on a low channel acts", {Traccia({CampoBend(1, 0, 0, 5), NoteDa(1, kOttoBasse), kBend})},
         "campo bend ampio ch2: +-5 semitoni, nota mediana 40: 3 bend eliminati"},
        {"a range of exactly 4 is left alone", {Traccia({CampoBend(1, 0, 0, 4), NoteDa(1, kOttoBasse), kBend})}, ""},
        {"the widest range set counts",
         {Traccia({CampoBend(1, 0, 0, 12), CampoBend(1, 0, 0, 2), NoteDa(1, kOttoBasse), kBend})},
         "campo bend ampio ch2: +-12 semitoni, nota mediana 40: 3 bend eliminati"},
        {"data entry under another parameter does not count",
         {Traccia({CampoBend(1, 0, 1, 12), NoteDa(1, kOttoBasse), kBend})}, ""},
        {"the parameter number does not carry over to the next track",
         {Traccia({{Controllo(0, 1, 101, 0), Controllo(0, 1, 100, 0)}}),
          Traccia({{Controllo(0, 1, 6, 12)}, NoteDa(1, kOttoBasse), kBend})},
         ""},
        {"a range set in one track holds for the notes and bends of another",
         {Traccia({CampoBend(1, 0, 0, 12)}), Traccia({NoteDa(1, kOttoBasse), kBend})},
         "campo bend ampio ch2: +-12 semitoni, nota mediana 40: 3 bend eliminati"},
        {"seven notes are too few", {Traccia({CampoBend(1, 0, 0, 12), NoteDa(1, {36, 37, 38, 39, 40, 41, 42}), kBend})}, ""},
        {"the upper middle note of an even count is the median",
         {Traccia({CampoBend(1, 0, 0, 12), NoteDa(1, {36, 37, 38, 39, 60, 61, 62, 63}), kBend})}, ""},
        {"a median of 59 acts",
         {Traccia({CampoBend(1, 0, 0, 12), NoteDa(1, {36, 37, 38, 39, 59, 61, 62, 63}), kBend})},
         "campo bend ampio ch2: +-12 semitoni, nota mediana 59: 3 bend eliminati"},
        {"a wide low channel without bends", {Traccia({CampoBend(1, 0, 0, 12), NoteDa(1, kOttoBasse)})}, ""},
    };
}

TEST(NeutralizzaBendLarghiMidi, RulesOnSmallSongs) {
    CartellaTest cartella;
    const std::string origine = cartella.file("a.mid");
    for (const TCasoBend& caso : CasiBend()) {
        SCOPED_TRACE(caso.Nome);
        const std::string destinazione = cartella.file("b.mid");
        ScriviFile(origine, FileDiTracce(1, 96, caso.Tracce));
        EXPECT_EQ(NeutralizzaBendLarghiMidi(origine, destinazione, 1), !caso.Rapporto.empty());
        EXPECT_EQ(fs::exists(destinazione), !caso.Rapporto.empty());
        EXPECT_EQ(StatoMidiTaglio.UltimoBendNeutralizzato.Prendi(), caso.Rapporto);
        // The next case uses the same name, and a file left over would pass for its output.
        fs::remove(destinazione);
    }
}

TEST(NeutralizzaBendLarghiMidi, DropsOnlyThatChannelsBendsAndKeepsEveryTime) {
    CartellaTest cartella;
    const std::string origine = cartella.file("a.mid");
    const std::string destinazione = cartella.file("b.mid");
    // The range stands in the first track and the notes in the second, so it has to hold across
    // tracks. Of the eight notes four are 36 and four are 40, which puts the upper middle one at
    // 40.
    ScriviFile(origine, FileDiTracce(1, 96, {Traccia({{Meta(0, 0x03, {'B'})}, CampoBend(1, 0, 0, 7)}),
                                            Traccia({NoteDa(1, {36, 36, 36, 36}), NoteDa(1, {40, 40, 40, 40}), kBend})}));
    ASSERT_TRUE(NeutralizzaBendLarghiMidi(origine, destinazione, 1));
    EXPECT_EQ(StatoMidiTaglio.UltimoBendNeutralizzato.Prendi(),
              "campo bend ampio ch2: +-7 semitoni, nota mediana 40: 3 bend eliminati");
    // The bend at 200 is gone, but the track still ends there. The E0 event at 34 is the bend of
    // channel 2.
    EXPECT_EQ(DescriviTracce(destinazione),
              (std::vector<std::vector<std::string>>{
                  {"0:FF/03[42]", "0:B0.1.65.00", "0:B0.1.64.00", "0:B0.1.06.07", "0:FF/2F[]"},
                  {"10:90.1.24.5A", "10:90.1.28.5A", "15:80.1.24.00", "15:80.1.28.00", "20:90.1.24.5A", "20:90.1.28.5A",
                   "25:80.1.24.00", "25:80.1.28.00", "30:90.1.24.5A", "30:90.1.28.5A", "34:E0.2.00.46", "35:80.1.24.00",
                   "35:80.1.28.00", "40:90.1.24.5A", "40:90.1.28.5A", "45:80.1.24.00", "45:80.1.28.00", "200:FF/2F[]"}}));
}

TEST(NeutralizzaBendLarghiMidi, RefusesAndEmptiesTheReport) {
    CartellaTest cartella;
    const std::string origine = cartella.file("a.mid");
    const std::string destinazione = cartella.file("b.mid");
    // Meets the conditions of range, notes and bends on whichever channel it is given, so a
    // refusal below comes from the channel number or the path.
    const auto brano = [](uint8_t canale) {
        return Traccia({CampoBend(canale, 0, 0, 12), NoteDa(canale, kOttoBasse), {Bend(12, canale, 0, 80)}});
    };
    ScriviFile(origine, FileDiTracce(1, 96, {brano(9)}));
    // A refused call has to clear what an earlier one left, not just add nothing.
    StatoMidiTaglio.UltimoBendNeutralizzato.Accoda("earlier report");
    EXPECT_FALSE(NeutralizzaBendLarghiMidi(origine, destinazione, 9));
    EXPECT_EQ(StatoMidiTaglio.UltimoBendNeutralizzato.Prendi(), "");
    for (int32_t canale : {-1, 16}) EXPECT_FALSE(NeutralizzaBendLarghiMidi(origine, destinazione, canale));
    EXPECT_FALSE(NeutralizzaBendLarghiMidi(cartella.file("missing.mid"), destinazione, 1));
    EXPECT_FALSE(fs::exists(destinazione));

    // A save that fails leaves the report empty.
    ScriviFile(origine, FileDiTracce(1, 96, {brano(0)}));
    // The folder does not exist, so there are bends to remove but no place to save; a report would
    // describe a file that was not written.
    EXPECT_FALSE(NeutralizzaBendLarghiMidi(origine, cartella.file("no/folder.mid"), 0));
    EXPECT_EQ(StatoMidiTaglio.UltimoBendNeutralizzato.Prendi(), "");
    ASSERT_TRUE(NeutralizzaBendLarghiMidi(origine, destinazione, 0));
    // The report of the successful call has not been taken yet, so the reset is what empties it.
    ReimpostaStatoMidiTaglio();
    EXPECT_EQ(StatoMidiTaglio.UltimoBendNeutralizzato.Prendi(), "");
}

}  // namespace
