/*
 * Runs CorreggiMidi on small hand-built songs, on malformed files and on one dense song, and
 * checks what it writes. The small songs are compared as text, track by track, so each expected
 * result lists whole tracks in order. The header test compares raw bytes instead, and the dense
 * test follows note-ons and note-offs through the parsed output. CorreggiMidi sets the output path
 * itself, so the tests delete the written file after a successful run.
 */
#include "midi/correggi_midi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "platform/cartella_temp.h"
#include "platform/file_binario.h"
#include "support/canzone_densa.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/midi_eventi.h"

namespace {

namespace fs = std::filesystem;
using namespace midi_eventi;
using TTracceTesto = std::vector<std::vector<std::string>>;

// A first track with tempo, time and key signatures, so that only the second track shows a rule.
TArrayEventi Direttore() {
    // These values equal the ones the pass inserts when signatures are missing: 0x07A120 is 500000
    // microseconds a quarter note, followed by 4/4 and a key with no sharps or flats.
    return {Meta(0, 0x51, {0x07, 0xA1, 0x20}), Meta(0, 0x58, {4, 2, 24, 8}), Meta(0, 0x59, {0, 0}), FineTraccia(0)};
}
// Direttore as text: decimal tick, message type, then the data in hex. The track is expected back
// unchanged, without an all-notes-off, because it uses no channel.
const std::vector<std::string> kDirettore = {"0:FF/51[07A120]", "0:FF/58[04021808]", "0:FF/59[0000]", "0:FF/2F[]"};

struct TCasoCorrezione {
    const char* Nome;
    std::vector<TArrayEventi> Ingresso;
    // One list per track, compared whole and in order, so an extra, missing or moved event fails
    // the case.
    TTracceTesto Atteso;
};

// Closing note-offs go by channel and then by pitch, not by the order the notes were struck: on
// channel 5 note 65 (41) is closed before 70 (46), though 70 came first. A controller alone makes
// a channel count as used: channel 4 in the pedal case has no note and still gets its
// all-notes-off.
std::vector<TCasoCorrezione> CasiCorrezione() {
    // The scaling cases work from the average note-on velocity. For 127 and 113 it is 120, so 127
    // gives 116.4, written 74, and 113 gives 103.6, written 68. For 10 and 30 it is 20: 12.5 goes
    // to 12 and 37.5 to 38. In the case that stops at 127, one 71 on channel 0 and six 1s on
    // channel 1 average 11, so the average spans both channels; 71 * 25/11 is about 161 and is
    // held at 127, while 1 becomes 2.
    return {
        {"a second note-on of a sounding note and a stray note-off are dropped",
         {Direttore(), {Nota(0, 0, 60, 64), Nota(10, 0, 60, 64), NotaOff(20, 0, 60), NotaOff(30, 0, 60), FineTraccia(40)}},
         {kDirettore, {"0:90.0.3C.40", "20:80.0.3C.00", "40:B0.0.7B.00", "40:FF/2F[]"}}},
        {"a note-on with velocity 0 that closes a note becomes a note-off",
         {Direttore(), {Nota(0, 1, 62, 50), Nota(96, 1, 62, 0), FineTraccia(96)}},
         {kDirettore, {"0:90.1.3E.32", "96:80.1.3E.00", "96:B0.1.7B.00", "96:FF/2F[]"}}},
        {"an open note is closed at the largest tick, before the end of track",
         {Direttore(), {Nota(0, 2, 64, 70), Controllo(5, 2, 7, 100), FineTraccia(200)}},
         {kDirettore, {"0:90.2.40.46", "5:B0.2.07.64", "200:80.2.40.00", "200:B0.2.7B.00", "200:FF/2F[]"}}},
        {"a held pedal is released at the end, a released one is not; every used channel gets all-notes-off",
         {Direttore(),
          {Controllo(0, 3, 64, 127), Nota(0, 3, 60, 64), Controllo(0, 4, 64, 100), Controllo(5, 4, 64, 0),
           NotaOff(10, 3, 60), FineTraccia(20)}},
         {kDirettore,
          {"0:B0.3.40.7F", "0:90.3.3C.40", "0:B0.4.40.64", "5:B0.4.40.00", "10:80.3.3C.00", "20:B0.3.40.00",
           "20:B0.3.7B.00", "20:B0.4.7B.00", "20:FF/2F[]"}}},
        {"closing events come as note-offs, then pedal releases, then all-notes-off, each by channel",
         {Direttore(),
          {Controllo(0, 6, 64, 1), Nota(0, 6, 60, 64), Nota(0, 5, 70, 64), Nota(0, 5, 65, 64), FineTraccia(50)}},
         {kDirettore,
          {"0:B0.6.40.01", "0:90.6.3C.40", "0:90.5.46.40", "0:90.5.41.40", "50:80.5.41.00", "50:80.5.46.00",
           "50:80.6.3C.00", "50:B0.6.40.00", "50:B0.5.7B.00", "50:B0.6.7B.00", "50:FF/2F[]"}}},
        {"a track of metas only gets no closing events",
         {Direttore(), {Meta(0, 0x03, {'A'}), FineTraccia(10)}},
         {kDirettore, {"0:FF/03[41]", "10:FF/2F[]"}}},
        {"a first track without signatures gets all three ahead of its tick-0 events; later tracks never do",
         {{Nota(0, 0, 60, 64), NotaOff(10, 0, 60), FineTraccia(10)}, {Meta(0, 0x51, {0x07, 0xA1, 0x20}), FineTraccia(0)}},
         {{"0:FF/51[07A120]", "0:FF/58[04021808]", "0:FF/59[0000]", "0:90.0.3C.40", "10:80.0.3C.00",
           "10:B0.0.7B.00", "10:FF/2F[]"},
          {"0:FF/51[07A120]", "0:FF/2F[]"}}},
        {"only the missing signatures are added",
         {{Meta(0, 0x58, {3, 2, 24, 8}), FineTraccia(0)}},
         {{"0:FF/51[07A120]", "0:FF/59[0000]", "0:FF/58[03021808]", "0:FF/2F[]"}}},
        {"an average of 120 is scaled by 110/120",
         {Direttore(), {Nota(0, 0, 60, 127), Nota(0, 0, 62, 113), NotaOff(9, 0, 60), NotaOff(9, 0, 62), FineTraccia(9)}},
         {kDirettore, {"0:90.0.3C.74", "0:90.0.3E.68", "9:80.0.3C.00", "9:80.0.3E.00", "9:B0.0.7B.00", "9:FF/2F[]"}}},
        {"an average of 20 is scaled by 25/20, ties to even",
         {Direttore(), {Nota(0, 0, 60, 10), Nota(0, 0, 62, 30), NotaOff(9, 0, 60), NotaOff(9, 0, 62), FineTraccia(9)}},
         {kDirettore, {"0:90.0.3C.0C", "0:90.0.3E.26", "9:80.0.3C.00", "9:80.0.3E.00", "9:B0.0.7B.00", "9:FF/2F[]"}}},
        {"a scaled velocity stops at 127",
         {Direttore(),
          {Nota(0, 0, 60, 71), Nota(0, 1, 40, 1), Nota(0, 1, 41, 1), Nota(0, 1, 42, 1), Nota(0, 1, 43, 1),
           Nota(0, 1, 44, 1), Nota(0, 1, 45, 1), FineTraccia(0)}},
         {kDirettore,
          {"0:90.0.3C.7F", "0:90.1.28.02", "0:90.1.29.02", "0:90.1.2A.02", "0:90.1.2B.02", "0:90.1.2C.02",
           "0:90.1.2D.02", "0:80.0.3C.00", "0:80.1.28.00", "0:80.1.29.00", "0:80.1.2A.00", "0:80.1.2B.00",
           "0:80.1.2C.00", "0:80.1.2D.00", "0:B0.0.7B.00", "0:B0.1.7B.00", "0:FF/2F[]"}}},
        {"averages of 8 and 60 are left alone",
         {Direttore(), {Nota(0, 0, 60, 8), NotaOff(1, 0, 60), Nota(2, 1, 60, 60), NotaOff(3, 1, 60), FineTraccia(3)}},
         {kDirettore, {"0:90.0.3C.08", "1:80.0.3C.00", "2:90.1.3C.3C", "3:80.1.3C.00", "3:B0.0.7B.00",
                       "3:B0.1.7B.00", "3:FF/2F[]"}}},
    };
}

TEST(CorreggiMidi, RulesOnSmallSongs) {
    CartellaTest cartella;
    for (const TCasoCorrezione& caso : CasiCorrezione()) {
        SCOPED_TRACE(caso.Nome);
        const std::string ingresso = cartella.file("in.mid");
        ScriviFile(ingresso, FileDiTracce(1, 96, caso.Ingresso));
        std::string uscita;
        // ASSERT ends the whole test here, since without an output file the comparison below has
        // nothing to read; the trace above names the case.
        ASSERT_TRUE(CorreggiMidi(ingresso, uscita));
        EXPECT_EQ(DescriviTracce(uscita), caso.Atteso);
        // Still reached when the comparison fails, because EXPECT does not leave the loop.
        fs::remove(uscita);
    }
}

TEST(CorreggiMidi, KeepsTheHeaderAndWritesAnyChunkBackAsATrack) {
    CartellaTest cartella;
    const std::string ingresso = cartella.file("in.mid");
    // The body already holds all three signatures and an end of track, and no channel events, so
    // the pass has nothing to add and the output can be compared byte for byte.
    const Bytes corpo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04, 4, 2, 24, 8,
                         0x00, 0xFF, 0x59, 0x02, 0, 0, 0x00, 0xFF, 0x2F, 0x00};
    Bytes chunkEstraneo = ChunkTraccia(corpo);
    // Replaces the four-byte chunk id and keeps the length field behind it, so the chunk can still
    // be read as a track.
    std::copy_n("JUNK", 4, chunkEstraneo.begin());
    Bytes file = FileMidi(1, 1, 0, {chunkEstraneo});
    file[7] = 9;  // a header length the pass neither reads nor mends
    ScriviFile(ingresso, file);
    std::string uscita;
    ASSERT_TRUE(CorreggiMidi(ingresso, uscita));
    Bytes atteso = file;
    // The first chunk starts at byte 14, after the 8-byte chunk head and 6 data bytes of the
    // header. Its id is the one difference expected, so the changed length byte and the division
    // of 0 must come back as they went in.
    std::copy_n("MTrk", 4, atteso.begin() + 14);
    Bytes scritto;
    ASSERT_TRUE(platform::LeggiFileBinario(uscita, scritto));
    EXPECT_EQ(scritto, atteso);
    fs::remove(uscita);

    // With no track there is nothing to put signatures into, so the 14 header bytes come back
    // alone.
    const Bytes soloIntestazione = FileMidi(0, 0, 96, {});
    ScriviFile(ingresso, soloIntestazione);
    ASSERT_TRUE(CorreggiMidi(ingresso, uscita));
    ASSERT_TRUE(platform::LeggiFileBinario(uscita, scritto));
    EXPECT_EQ(scritto, soloIntestazione);
    fs::remove(uscita);
}

TEST(CorreggiMidi, FailuresLeaveNoFileButTheNameIsSet) {
    CartellaTest cartella;
    const std::string ingresso = cartella.file("in.mid");
    const Bytes traccia = ChunkTraccia({0x00, 0xFF, 0x2F, 0x00});
    Bytes nonMidi = FileMidi(0, 1, 96, {traccia});
    nonMidi[0] = 'X';
    const std::vector<std::pair<const char*, Bytes>> casi = {
        {"more tracks promised than the file holds", FileMidi(1, 3, 96, {traccia, traccia})},
        {"a chunk header cut short", [&] {
             // Two tracks are declared: the first is whole, the second stops after three bytes of
             // its chunk id.
             Bytes b = FileMidi(1, 2, 96, {traccia});
             b.insert(b.end(), {'M', 'T', 'r'});
             return b;
         }()},
        {"a header that is not MThd", nonMidi},
        {"a header shorter than 14 bytes", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}},
    };
    for (const auto& [nome, contenuto] : casi) {
        SCOPED_TRACE(nome);
        ScriviFile(ingresso, contenuto);
        std::string uscita;
        EXPECT_FALSE(CorreggiMidi(ingresso, uscita));
        // rfind from position 0 can match at the start alone, which makes this a starts-with test:
        // the output name is already set when the run fails.
        EXPECT_EQ(uscita.rfind(platform::CartellaTemporanea() + "corrected_", 0), 0u);
        EXPECT_FALSE(fs::exists(uscita));
    }
    std::string uscita;
    EXPECT_FALSE(CorreggiMidi(cartella.file("missing.mid"), uscita));
    EXPECT_FALSE(uscita.empty());
    EXPECT_FALSE(fs::exists(uscita));
}

}  // namespace

namespace {

// On a whole song (with double drum hits to drop) every note pairs up and nothing is left
// sounding; the same input gives the same bytes.
TEST(CorreggiMidi, EveryNotePairsUpOnADenseSong) {
    CartellaTest cartella;
    const std::string ingresso = cartella.file("densa.mid");
    ScriviFile(ingresso, canzone_densa::CanzoneDensaBytes());
    std::string uscita, ancora;
    ASSERT_TRUE(CorreggiMidi(ingresso, uscita));
    ASSERT_TRUE(CorreggiMidi(ingresso, ancora));
    Bytes a, b;
    ASSERT_TRUE(platform::LeggiFileBinario(uscita, a));
    ASSERT_TRUE(platform::LeggiFileBinario(ancora, b));
    EXPECT_EQ(a, b);

    TFileMidiTracce file;
    ASSERT_TRUE(LeggiFileMidiTracce(uscita, file));
    ASSERT_EQ(file.Tracce.size(), 17u);
    size_t note = 0;
    for (const TArrayEventi& t : file.Tracce) {
        // Starts silent for each track, so a note must be closed in the track that opened it.
        std::array<std::array<bool, 128>, 16> suona{};
        for (const TEventoMidi& e : t) {
            if (e.Tipo != 0x80 && e.Tipo != 0x90) continue;
            ASSERT_FALSE(e.Tipo == 0x90 && e.Dato2 == 0) << Descrivi(e);
            // A note-on needs a silent key and a note-off a sounding one. A second note-on
            // compares true with true and fails; a stray note-off compares false with false and
            // fails too.
            ASSERT_NE(suona[e.Canale][e.Dato1], e.Tipo == 0x90) << Descrivi(e);
            suona[e.Canale][e.Dato1] = e.Tipo == 0x90;
            note += e.Tipo == 0x90;
        }
        for (const auto& canale : suona) EXPECT_EQ(std::count(canale.begin(), canale.end(), true), 0);
    }
    // Keeps the loop above from passing on an output that has lost its notes.
    EXPECT_GT(note, 50'000u);
    fs::remove(uscita);
    fs::remove(ancora);
}

}  // namespace
