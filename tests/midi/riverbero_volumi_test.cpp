/*
 * Checks three passes that rewrite a song into a new temporary file: one sets the reverb send, one
 * fills jumps in volume and expression with steps in between, and one softens loud piano notes.
 * Each test writes a small song to the fixture's folder, runs a pass on it and compares text
 * descriptions of the events. The reverb pass writes a file even when no value changes, while the
 * other two return false and write nothing if they have no work. Successful outputs lie outside
 * the fixture's folder, so the tests delete them.
 */
#include "midi/riverbero_volumi.h"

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

// Runs a pass that must find nothing to change: False, no output name, no new temporary file.
template <class TPasso>
void AttendiNienteDaFare(const std::string& prefisso, TPasso passo) {
    const std::string& temp = platform::CartellaTemporanea();
    // Files are counted by prefix before and after, so leftovers of earlier runs do no harm, but
    // another process making files with the same prefix at that moment would disturb the count.
    const size_t prima = FileTempCon(temp, prefisso);
    std::string uscita = "invariato";
    EXPECT_FALSE(passo(uscita));
    EXPECT_EQ(uscita, "invariato");
    EXPECT_EQ(FileTempCon(temp, prefisso), prima);
}

class Riverbero : public ::testing::Test {
protected:
    CartellaTest cartella;
    std::string ingresso = cartella.file("in.mid");
};

TEST_F(Riverbero, SetsEveryReverbAndAddsOneWhereNotesHaveNone) {
    // Channel 0 and the drums carry a reverb; channel 2 plays first in track 1, then in
    // track 0; channel 5 has no notes.
    ScriviCanzone(ingresso, {{Controllo(0, 0, 91, 30), Nota(10, 0, 60, 90), Nota(500, 2, 64, 90),
                              Controllo(20, 5, 7, 100)},
                             {Controllo(0, 9, 10, 64), Controllo(5, 9, 91, 100), Nota(100, 2, 62, 80),
                              Nota(100, 9, 36, 80)}});
    struct TCaso {
        int32_t livello;
        const char* atteso;
    };
    // Levels outside 0 to 127 are pulled to the nearest end: -5 gives 00 and 200 gives 7F.
    for (const TCaso& caso : {TCaso{-5, "00"}, TCaso{200, "7F"}, TCaso{64, "40"}}) {
        SCOPED_TRACE(caso.livello);
        std::string uscita;
        ASSERT_TRUE(ApplicaMandataRiverberoMidi(ingresso, caso.livello, uscita));
        const std::string v = caso.atteso;
        // Each entry reads tick:status.channel.data1.data2, with the bytes in hex, so 5B is
        // controller 91. Channel 2 gets its new reverb at tick 0 of track 1, because its note at
        // 100 there comes before the one at 500 in track 0. Channel 5 has a controller but no
        // notes, so nothing is added for it.
        EXPECT_EQ(DescriviTracce(uscita),
                  (Righe{{"0:B0.0.5B." + v, "10:90.0.3C.5A", "20:B0.5.07.64", "500:90.2.40.5A"},
                         {"0:B0.2.5B." + v, "0:B0.9.0A.40", "5:B0.9.5B." + v, "100:90.2.3E.50", "100:90.9.24.50"}}));
        EXPECT_TRUE(uscita.rfind(platform::CartellaTemporanea() + "reverb_", 0) == 0);
        fs::remove(uscita);
    }
}

TEST_F(Riverbero, WritesEvenWhenNothingChangesAndRejectsBadInput) {
    ScriviCanzone(ingresso, {{Controllo(0, 0, 91, 40), Nota(0, 0, 60, 90)}});
    std::string uscita;
    ASSERT_TRUE(ApplicaMandataRiverberoMidi(ingresso, 40, uscita));
    // The level already was 40, so the events match the input, yet the caller still receives a new
    // file.
    EXPECT_EQ(DescriviTracce(uscita), DescriviTracce(ingresso));
    fs::remove(uscita);

    // A chunk running past the end of the file is a failure here.
    Bytes lungo = FileMidi(0, 1, 480, {ChunkTracciaConLunghezza({0x00, 0xFF, 0x2F, 0x00}, 40)});
    ScriviFile(ingresso, lungo);
    AttendiNienteDaFare("reverb_", [&](std::string& u) { return ApplicaMandataRiverberoMidi(ingresso, 40, u); });
    AttendiNienteDaFare("reverb_",
                        [&](std::string& u) { return ApplicaMandataRiverberoMidi(cartella.file("manca.mid"), 40, u); });
    // Only the leading tag is wrong; the rest has the shape of a MIDI header, so the tag alone
    // must cause the refusal.
    ScriviFile(ingresso, {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0});
    AttendiNienteDaFare("reverb_", [&](std::string& u) { return ApplicaMandataRiverberoMidi(ingresso, 40, u); });
}

// Adds nothing to the fixture; it gives the smoothing tests a suite name of their own.
class Smussa : public Riverbero {};

TEST_F(Smussa, FillsJumpsWithValuesAtLeastOneStepApart) {
    struct TCaso {
        const char* nome;
        TArrayEventi traccia;
        std::vector<std::string> inseriti;  // the events the pass adds, in output order
    };
    // The number of inserted values is limited by the difference and by the room. From 100 to 110
    // there are nine values in between, and 480 ticks hold them all, 48 apart. In 60 ticks two
    // fit, 20 apart, with 100 + 3.33 giving 103 and 100 + 6.67 giving 107. In 57 ticks two would
    // stand 19 apart, which is too close, so one goes in at tick 28.
    const std::vector<TCaso> casi = {
        {"nine values over one beat",
         {Controllo(0, 0, 7, 100), Controllo(480, 0, 7, 110)},
         {"48:B0.0.07.65", "96:B0.0.07.66", "144:B0.0.07.67", "192:B0.0.07.68", "240:B0.0.07.69", "288:B0.0.07.6A",
          "336:B0.0.07.6B", "384:B0.0.07.6C", "432:B0.0.07.6D"}},
        {"only two fit in 60 ticks", {Controllo(0, 0, 7, 100), Controllo(60, 0, 7, 110)},
         {"20:B0.0.07.67", "40:B0.0.07.6B"}},
        {"only one fits in 57 ticks", {Controllo(0, 0, 7, 100), Controllo(57, 0, 7, 110)}, {"28:B0.0.07.69"}},
        {"expression down, rounded to even",
         {Controllo(0, 3, 11, 80), Controllo(96, 3, 11, 76), Controllo(136, 3, 11, 71)},
         {"24:B0.3.0B.4F", "48:B0.3.0B.4E", "72:B0.3.0B.4D", "116:B0.3.0B.4A"}},  // -2.5 -> -2
        {"kinds and channels kept apart",
         {Controllo(0, 1, 7, 50), Controllo(0, 2, 7, 90), Controllo(40, 1, 11, 10), Controllo(60, 1, 7, 53)},
         {"20:B0.1.07.33", "40:B0.1.07.34"}},
    };
    for (const TCaso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        ScriviCanzone(ingresso, {caso.traccia});
        std::string uscita;
        ASSERT_TRUE(SmussaVolumiMidi(ingresso, uscita));
        std::vector<std::string> attesi = Descrivi(caso.traccia);
        // The originals are part of the expected list, so a pass that moved or dropped one would
        // fail as well.
        attesi.insert(attesi.end(), caso.inseriti.begin(), caso.inseriti.end());
        std::vector<std::string> ottenuti = DescriviTracce(uscita).at(0);
        // Both lists are sorted as text, so only the content is compared here; the order within a
        // tick has its own test below.
        std::sort(attesi.begin(), attesi.end());
        std::sort(ottenuti.begin(), ottenuti.end());
        EXPECT_EQ(ottenuti, attesi);
        fs::remove(uscita);
    }
}

TEST_F(Smussa, InsertedValuesSortBeforeTheEventAtTheirTick) {
    ScriviCanzone(ingresso, {{Controllo(0, 0, 7, 100), Nota(20, 0, 60, 90), Controllo(60, 0, 7, 110)}});
    std::string uscita;
    ASSERT_TRUE(SmussaVolumiMidi(ingresso, uscita));
    // At tick 20 the new volume stands ahead of the note, so the note already starts at the
    // smoothed level.
    EXPECT_EQ(DescriviTracce(uscita),
              (Righe{{"0:B0.0.07.64", "20:B0.0.07.67", "20:90.0.3C.5A", "40:B0.0.07.6B", "60:B0.0.07.6E"}}));
    fs::remove(uscita);
}

TEST_F(Smussa, NothingToSmoothGivesFalseAndNoFile) {
    const std::vector<TArrayEventi> casi = {
        {Controllo(0, 0, 7, 100), Controllo(1441, 0, 7, 120)},  // more than three beats apart
        {Controllo(0, 0, 7, 100), Controllo(480, 0, 7, 101)},   // differ by one
        {Controllo(0, 0, 7, 100), Controllo(0, 0, 7, 120)},     // same tick
        {Controllo(0, 9, 7, 20), Controllo(480, 9, 7, 120)},    // the drums are never smoothed
        {Controllo(0, 0, 7, 20), Controllo(480, 0, 11, 120)},   // different kinds
    };
    for (const TArrayEventi& traccia : casi) {
        ScriviCanzone(ingresso, {traccia});
        AttendiNienteDaFare("smooth_", [&](std::string& u) { return SmussaVolumiMidi(ingresso, u); });
    }
    // A SMPTE division has no beats to measure jumps by.
    Bytes smpte = BytesCanzone({{Controllo(0, 0, 7, 100), Controllo(480, 0, 7, 110)}});
    // Byte 12 is the high byte of the header's division, and its set top bit marks SMPTE timing
    // instead of ticks per beat.
    smpte[12] = 0xE7;
    ScriviFile(ingresso, smpte);
    AttendiNienteDaFare("smooth_", [&](std::string& u) { return SmussaVolumiMidi(ingresso, u); });
}

class AccentiPiano : public Riverbero {};

TEST_F(AccentiPiano, SoftensOnlyLoudPianoNotes) {
    struct TCaso {
        uint8_t canale;
        TArrayEventi programmi;
        uint8_t velocita;
        uint8_t attesa;
    };
    // Above 100 only 65 % of the excess stays: 110 gives 100 + 6.5, rounded to 106, and 101 gives
    // 100 + 0.65, back to 101. Programs 0 to 7 count as pianos, and so does a channel without any
    // program. The last program decides for the whole channel, so the organ at tick 5000 also
    // spares the note at tick 10.
    const std::vector<TCaso> casi = {
        {0, {}, 127, 118},                                           // 27 x 0.65 = 17.55 -> 18
        {0, {Programma(0, 0, 7)}, 110, 106},                         // 6.5 rounds to even
        {0, {}, 101, 101},
        {0, {}, 100, 100},
        {9, {}, 127, 127},                                           // never the drums
        {0, {Programma(0, 0, 0), Programma(5000, 0, 16)}, 127, 127},  // last program is an organ
        {0, {Programma(0, 0, 8)}, 127, 127},
    };
    for (const TCaso& caso : casi) {
        SCOPED_TRACE(testing::Message() << int{caso.canale} << "/" << int{caso.velocita});
        TArrayEventi traccia = caso.programmi;
        traccia.push_back(Nota(10, caso.canale, 60, caso.velocita));
        // The extra note gives the pass something to change in each case; without it the cases
        // that expect no change would produce no file to inspect.
        ScriviCanzone(ingresso, {traccia, {Nota(0, 1, 60, 120)}});  // channel 1 is a piano too
        std::string uscita;
        const bool scritto = AmmorbidisciAccentiPianoforte(ingresso, uscita);
        ASSERT_TRUE(scritto);  // channel 1 is always softened: 120 -> 113
        Righe righe = DescriviTracce(uscita);
        EXPECT_EQ(righe.at(1), (std::vector<std::string>{"0:90.1.3C.71"}));
        const std::string nota = Descrivi(Nota(10, caso.canale, 60, caso.attesa));
        // The note is searched for, not indexed, because the program changes ahead of it vary from
        // case to case.
        EXPECT_NE(std::find(righe[0].begin(), righe[0].end(), nota), righe[0].end());
        fs::remove(uscita);
    }
}

TEST_F(AccentiPiano, NothingToSoftenGivesFalseAndNoFile) {
    // Three reasons to leave a note alone: velocity 100 is the limit and not above it, program 20
    // is no piano, and channel 9 is the drums.
    ScriviCanzone(ingresso, {{Nota(0, 0, 60, 100), Programma(0, 1, 20), Nota(0, 1, 60, 127), Nota(0, 9, 36, 127)}});
    AttendiNienteDaFare("zor_piano_accents_", [&](std::string& u) { return AmmorbidisciAccentiPianoforte(ingresso, u); });
}

}  // namespace
