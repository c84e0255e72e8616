/*
 * These tests drive the passes that rewrite whole channels of a MIDI file: gains applied to the
 * volume controller, transposition by semitones or octaves, and a forced bank and program. Each
 * test writes a small song to the fixture's input path, calls a pass, and compares the event lines
 * of the file whose name came back through the output string. Successful passes leave a new file
 * in the shared temporary folder, which the test reads and then removes. Calls with nothing to do
 * must return false, keep the output string as it was and leave no file behind.
 */
#include "midi/guadagni_griglia.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/cartella_temp.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

namespace fs = std::filesystem;
using namespace canzone_prova;
using Righe = std::vector<std::vector<std::string>>;

class Griglia : public ::testing::Test {
protected:
    CartellaTest cartella;
    std::string ingresso = cartella.file("in.mid");

    // Runs passo with a marker in the output string and counts the files carrying the prefix
    // before and after. A pass that created its file and then gave up without deleting it would
    // raise the count. The folder is shared, so the comparison holds as long as nothing else
    // creates or deletes files with that prefix meanwhile.
    void AttendiNienteDaFare(const std::string& prefisso, const std::function<bool(std::string&)>& passo) {
        const size_t prima = FileTempCon(platform::CartellaTemporanea(), prefisso);
        std::string uscita = "invariato";
        EXPECT_FALSE(passo(uscita));
        EXPECT_EQ(uscita, "invariato");
        EXPECT_EQ(FileTempCon(platform::CartellaTemporanea(), prefisso), prima);
    }

    // Runs the semitone pass and gives back the output tracks and the dropped count.
    Righe Adatta(std::vector<double> guadagni, std::vector<int32_t> semitoni, int32_t& scartate) {
        std::string uscita;
        // No count can be -1, so a later check for 0 shows that the pass itself wrote the value.
        scartate = -1;
        EXPECT_TRUE(AdattaCanaliGrigliaSemitoni(ingresso, guadagni, semitoni, uscita, scartate));
        Righe righe = DescriviTracce(uscita);
        // Searching backwards from position 0 can match just at the start, so this tests that the
        // path begins with the folder and prefix.
        EXPECT_EQ(uscita.rfind(platform::CartellaTemporanea() + "griglia_", 0), 0u);
        fs::remove(uscita);
        return righe;
    }
};

TEST_F(Griglia, APeakJustAbove127ScalesEveryChannel) {
    // Gain 1.6384 raises channel 0's 100 to 128: every channel takes 127/128, so channel 1's
    // 100 becomes 99.2.
    ScriviCanzone(ingresso, {{Controllo(0, 0, 7, 100), Nota(10, 0, 60, 90), Controllo(0, 1, 7, 100), Nota(10, 1, 60, 90)}});
    int32_t scartate = 0;
    // The volume follows the square root of the gain: 1.28 x 100 = 128. Channel 1 has no entry in
    // the list and keeps a gain of 1, yet it still takes the common scale and ends at 99, hex 63.
    EXPECT_EQ(Adatta({1.6384}, {}, scartate),
              (Righe{{"0:B0.0.07.7F", "0:B0.1.07.63", "10:90.0.3C.5A", "10:90.1.3C.5A"}}));
}

TEST_F(Griglia, GainsAreNormalisedSoTheLoudestChannelLandsAt127) {
    // Gain 4 doubles channel 0's 100: the peak 200 scales every channel by 127/200, so the
    // unchanged channel 1 drops from 100 to 63.5, rounded to even.
    ScriviCanzone(ingresso, {{Controllo(0, 0, 7, 100), Nota(10, 0, 60, 90), Controllo(0, 1, 7, 100), Nota(10, 1, 60, 90),
                              Controllo(0, 2, 7, 0), Nota(10, 2, 60, 90), Controllo(400, 2, 7, 30)}});
    int32_t scartate = 0;
    // Channel 2 shows that the scale reaches later volume events too: its 0 stays 0, and 30 x
    // 0.635 = 19.05 becomes 19, hex 13.
    EXPECT_EQ(Adatta({4.0}, {}, scartate),
              (Righe{{"0:B0.0.07.7F", "0:B0.1.07.40", "0:B0.2.07.00", "10:90.0.3C.5A", "10:90.1.3C.5A", "10:90.2.3C.5A",
                      "400:B0.2.07.13"}}));
    EXPECT_EQ(scartate, 0);
}

TEST_F(Griglia, AChannelWithoutVolumeBeforeItsFirstNoteGetsOne) {
    // Channel 3 has no controller 7; channel 4 sets it only after its first note, which is
    // in the second track; channel 5 has no notes at all.
    ScriviCanzone(ingresso, {{Nota(0, 4, 50, 80), Nota(100, 3, 60, 90), Controllo(200, 4, 7, 80), Controllo(0, 5, 7, 100)},
                             {Nota(50, 3, 62, 90), Controllo(0, 5, 11, 100)}});
    int32_t scartate = 0;
    const std::vector<double> guadagni = {1, 1, 1, 0.25, 0.25, 0.25};
    // A gain of 0.25 halves the volume, and a channel lacking one is treated as if it stood at
    // 100, so 50 (hex 32) is inserted. Channel 3's earliest note is at tick 50 in the second
    // track, so the insertion goes there and not before its tick 100 note in the first. Channel 4
    // gets 50 ahead of its note, while its own later 80 becomes 40. Controller 11 is left alone,
    // and a peak below 127 is not raised.
    EXPECT_EQ(Adatta(guadagni, {}, scartate),
              (Righe{{"0:B0.4.07.32", "0:90.4.32.50", "0:B0.5.07.32", "100:90.3.3C.5A", "200:B0.4.07.28"},
                     {"0:B0.5.0B.64", "50:B0.3.07.32", "50:90.3.3E.5A"}}));
}

TEST_F(Griglia, TranspositionDropsNotesLeavingTheRangeButNeverMovesDrums) {
    ScriviCanzone(ingresso, {{Nota(0, 0, 120, 90), Spenta(10, 0, 120), Nota(20, 0, 100, 90), Spenta(30, 0, 100),
                              Nota(40, 0, 110, 0), Nota(0, 9, 120, 90), Spenta(10, 9, 120), Nota(0, 1, 5, 90),
                              Spenta(10, 1, 5)}});
    // All sixteen channels ask for 12, channel 9 included, so the unchanged drum note 120 (hex 78)
    // comes from the exemption and not from a zero entry.
    std::vector<int32_t> semitoni(16, 12);
    semitoni[1] = -500;  // limited to -127
    int32_t scartate = 0;
    // On channel 0, 120 + 12 = 132 leaves the range and its note-off goes with it, while 100
    // becomes 112 and 110 becomes 122. On channel 1, 5 - 127 is negative, so that pair disappears
    // as well.
    EXPECT_EQ(Adatta({}, semitoni, scartate),
              (Righe{{"0:90.9.78.5A", "10:80.9.78.00", "20:90.0.70.5A", "30:80.0.70.00", "40:90.0.7A.00"}}));
    EXPECT_EQ(scartate, 2);  // the note-ons of 120 and of 5; the velocity-0 note-on was moved
}

TEST_F(Griglia, OctavesAreLimitedToTenEachWay) {
    ScriviCanzone(ingresso, {{Nota(0, 0, 7, 90), Spenta(10, 0, 7), Nota(0, 0, 8, 90), Spenta(10, 0, 8),
                              Nota(0, 1, 127, 90), Nota(0, 2, 127, 90)}});
    std::string uscita;
    ASSERT_TRUE(AdattaCanaliGriglia(ingresso, std::vector<double>{}, std::vector<int32_t>{11, -10}, uscita));
    // 11 octaves move by 120: 7 becomes 127 and 8 falls out; -10 moves 127 to 7.
    EXPECT_EQ(DescriviTracce(uscita), (Righe{{"0:90.0.7F.5A", "0:90.1.07.5A", "0:90.2.7F.5A", "10:80.0.7F.00"}}));
    // This test calls the pass directly instead of through Adatta, so it has to remove the output
    // itself.
    fs::remove(uscita);
}

TEST_F(Griglia, NothingToDoGivesFalseWithoutReading) {
    int32_t scartate = 7;
    std::string uscita = "invariato";
    // Zero, negative values and values within 0.004 of 1 stand here for gains that ask for no
    // change.
    const std::vector<double> neutri = {1.0, 0.0, -2.0, 1.004, 0.996};
    EXPECT_FALSE(AdattaCanaliGrigliaSemitoni(cartella.file("manca.mid"), neutri, std::vector<int32_t>{0, 0},
                                             uscita, scartate));
    // The count is reset even when the pass returns false, so the 7 from before the call does not
    // survive.
    EXPECT_EQ(scartate, 0);
    // The drum channel's entry is ignored, so this too has nothing to do.
    std::vector<int32_t> soloBatteria(16, 0);
    soloBatteria[9] = 12;
    EXPECT_FALSE(AdattaCanaliGrigliaSemitoni(cartella.file("manca.mid"), neutri, soloBatteria, uscita, scartate));
    EXPECT_EQ(uscita, "invariato");

    // Work to do, but the file gives none: a transposed channel without notes.
    ScriviCanzone(ingresso, {{Controllo(0, 0, 11, 50), Nota(0, 1, 60, 90)}});
    AttendiNienteDaFare("griglia_", [&](std::string& u) {
        return AdattaCanaliGrigliaSemitoni(ingresso, std::vector<double>{}, std::vector<int32_t>{5}, u, scartate);
    });
}

// Adds nothing to the fixture; it gives the program tests a suite name of their own while they
// share the temporary folder, the input path and the helper.
class ProgrammaForzato : public Griglia {};

TEST_F(ProgrammaForzato, InsertsBankAndProgramBeforeAnEarlierFirstNote) {
    struct TCaso {
        const char* nome;
        int32_t banco;
        std::vector<std::string> primaTraccia;
    };
    const std::vector<TCaso> casi = {
        {"bank 5", 5, {"0:90.0.3C.5A", "50:B0.2.00.05", "50:C0.2.21.00", "50:90.2.3C.5A", "60:B0.2.00.05",
                       "60:B0.2.20.00", "100:C0.2.21.00", "100:C0.3.10.00"}},
        {"bank out of range", 300, {"0:90.0.3C.5A", "50:B0.2.00.00", "50:C0.2.21.00", "50:90.2.3C.5A", "60:B0.2.00.00",
                                    "60:B0.2.20.00", "100:C0.2.21.00", "100:C0.3.10.00"}},
    };
    for (const TCaso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        ScriviCanzone(ingresso, {{Nota(0, 0, 60, 90), Nota(50, 2, 60, 90), Controllo(60, 2, 0, 3), Controllo(60, 2, 32, 9),
                                  Programma(100, 2, 10), Programma(100, 3, 16)},
                                 {Nota(70, 2, 62, 90)}});
        std::string uscita;
        ASSERT_TRUE(ForzaProgrammaCanale(ingresso, 2, caso.banco, 33, uscita));
        EXPECT_EQ(uscita.rfind(platform::CartellaTemporanea() + "preset_", 0), 0u);
        // Program 33 is hex 21. Channel 2 first plays at tick 50, before its program change at
        // 100, so bank and program are inserted there. The later events are rewritten in place:
        // controller 0 takes the bank, controller 32 goes from 9 to 0. A bank of 300 is replaced
        // by 0, not cut to 127. Channel 3 and the second track stay as they were.
        EXPECT_EQ(DescriviTracce(uscita), (Righe{caso.primaTraccia, {"70:90.2.3E.5A"}}));
        fs::remove(uscita);
    }
}

TEST_F(ProgrammaForzato, RewritesWithoutInsertingWhenTheProgramComesFirstOrThereAreNoNotes) {
    ScriviCanzone(ingresso, {{Programma(0, 2, 10), Nota(0, 2, 60, 90), Programma(0, 4, 10)}});
    std::string uscita;
    ASSERT_TRUE(ForzaProgrammaCanale(ingresso, 4, 0, 33, uscita));
    // Channel 4 has no note to put an insertion in front of, so its program goes from 10 to 33 in
    // place and no bank event appears. Channel 2 keeps program 10.
    EXPECT_EQ(DescriviTracce(uscita), (Righe{{"0:C0.2.0A.00", "0:90.2.3C.5A", "0:C0.4.21.00"}}));
    fs::remove(uscita);
}

TEST_F(ProgrammaForzato, NothingToChangeOrBadArgumentsGiveFalseAndNoFile) {
    ScriviCanzone(ingresso, {{Controllo(0, 2, 0, 1), Programma(0, 2, 33), Nota(0, 2, 60, 90), Controllo(0, 2, 32, 0),
                              Programma(0, 3, 1), Controllo(0, 3, 32, 5)}});
    // Channel 2 already holds bank 1, controller 32 at 0 and program 33 before its note, so
    // rewriting would alter nothing.
    AttendiNienteDaFare("preset_", [&](std::string& u) { return ForzaProgrammaCanale(ingresso, 2, 1, 33, u); });
    AttendiNienteDaFare("preset_", [&](std::string& u) { return ForzaProgrammaCanale(ingresso, 16, 0, 33, u); });
    AttendiNienteDaFare("preset_", [&](std::string& u) { return ForzaProgrammaCanale(ingresso, -1, 0, 33, u); });
    // Channel 3 has a program and a controller 32 that a valid request would change, so the
    // refusal comes from the program number lying outside 0 to 127.
    AttendiNienteDaFare("preset_", [&](std::string& u) { return ForzaProgrammaCanale(ingresso, 3, 0, 128, u); });
    AttendiNienteDaFare("preset_", [&](std::string& u) { return ForzaProgrammaCanale(ingresso, 3, 0, -1, u); });
    // Channel 7 has no events at all, so valid arguments still find nothing to rewrite.
    AttendiNienteDaFare("preset_", [&](std::string& u) { return ForzaProgrammaCanale(ingresso, 7, 0, 33, u); });
}

}  // namespace
