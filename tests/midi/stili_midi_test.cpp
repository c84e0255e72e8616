/*
 * Checks how a style preset rewrites a MIDI file, together with the analysis of channel roles,
 * first programs, long-note shares and program families. Small songs are built as event lists,
 * merged by Unisci, written to a test folder and passed to ApplicaStileMidi, which hands back the
 * name of a new file. CanaleStilizzato reads that file again and turns one channel into text lines
 * to compare. Styled files land in the common temporary folder, so the tests that produce one
 * delete it themselves.
 */
#include "midi/stili_midi.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "midi/analisi_ruoli.h"
#include "platform/cartella_temp.h"
#include "platform/file_binario.h"
#include "support/canzone_densa.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/midi_eventi.h"

namespace {

namespace fs = std::filesystem;
using namespace midi_eventi;

// Notes struck together at tick, all closed lunghezza ticks later, in file order.
TArrayEventi Accordo(int64_t tick, uint8_t canale, std::vector<uint8_t> note, int64_t lunghezza, uint8_t velocita) {
    // Starts come first and ends after, so the notes sound together; a lunghezza of 0 still puts
    // the ends behind the starts.
    TArrayEventi e;
    for (uint8_t n : note) e.push_back(Nota(tick, canale, n, velocita));
    for (uint8_t n : note) e.push_back(NotaOff(tick + lunghezza, canale, n));
    return e;
}

// Eight notes one after the other on a channel, enough for the channel to have an average.
TArrayEventi OttoNote(uint8_t canale, uint8_t nota, uint8_t velocita) {
    TArrayEventi e;
    for (int i = 0; i < 8; ++i) {
        e.push_back(Nota(i * 120, canale, nota, velocita));
        e.push_back(NotaOff(i * 120 + 100, canale, nota));
    }
    return e;
}

TArrayEventi Unisci(std::initializer_list<TArrayEventi> parti) {
    TArrayEventi tutti;
    for (const TArrayEventi& p : parti) tutti.insert(tutti.end(), p.begin(), p.end());
    // The sort must be stable: at equal ticks the order of the parts stays, which keeps a program
    // change listed first ahead of the notes it governs.
    std::stable_sort(tutti.begin(), tutti.end(), [](const TEventoMidi& a, const TEventoMidi& b) { return a.Tick < b.Tick; });
    // After the sort the last event has the greatest tick, so the end of track falls on it; with
    // no events it goes at 0.
    tutti.push_back(FineTraccia(tutti.empty() ? 0 : tutti.back().Tick));
    return tutti;
}

// The events of one channel in the styled file's tracks, end of track left out.
std::vector<std::string> CanaleStilizzato(const std::string& uscita, uint8_t canale) {
    TFileMidiTracce file;
    std::vector<std::string> righe;
    if (!LeggiFileMidiTracce(uscita, file)) return {"unreadable"};
    for (const TArrayEventi& t : file.Tracce) {
        for (const TEventoMidi& e : t) {
            if (e.Tipo < 0xF0 && e.Canale == canale) righe.push_back(Descrivi(e));
        }
    }
    return righe;
}

// One song, and the lines expected on one channel of its styled copy. A line reads tick, status,
// channel and two data bytes, with status and data in hexadecimal: 0:C0.0.1E.00 is a program
// change to 30 at tick 0 on channel 0.
struct TCasoStile {
    const char* Nome;
    TStileMidi Stile;
    std::vector<TArrayEventi> Tracce;
    uint8_t Canale;
    std::vector<std::string> Atteso;
};

// The expected velocities show the factors at work on 100 (0x64): stRock halves a piano chord to
// 50 (0x32), lifts a bass to 105 (0x69) and caps the drums at 127 (0x7F), while stJazz takes a
// bass to 95 (0x5F) and the drums to 80 (0x50). A bass with at least 8 notes is first weighed
// against its track: eight notes of 100 beside eight of 80 average 90, so the bass is above and
// drops to 95, whereas a bass at 80 beside a channel at 100 stays.
std::vector<TCasoStile> CasiStile() {
    // At division 480 these 100-tick notes are short, while the same pitches held for 360 ticks
    // are long. From stRock a piano channel gets program 30 (0x1E) for the first and 16 (0x10) for
    // the second.
    const TArrayEventi piano = Accordo(0, 0, {60, 64, 67}, 100, 100);
    const TArrayEventi pianoLungo = Accordo(0, 0, {60, 64, 67}, 360, 100);
    // The stFunk grid is 120 ticks: a start at 130 goes back to 120, and one at 300, halfway
    // between 240 and 360, goes forward. The end moves by the same amount, so 310 becomes 370 and
    // the length holds. Bends depend on the program: a guitar keeps them while its program stays
    // and has them centred (0x40) when the preset changes it. On channel 3, program 25 carried
    // from the first track differs from the 26 set at tick 6, so the bend at 5 is centred and the
    // one at 7 stays.
    return {
        {"a piano chord channel of short notes takes the short chord program and the chord factor", stRock,
         {Unisci({{Programma(0, 0, 0)}, piano})}, 0,
         {"0:C0.0.1E.00", "0:90.0.3C.32", "0:90.0.40.32", "0:90.0.43.32", "100:80.0.3C.00", "100:80.0.40.00",
          "100:80.0.43.00"}},
        {"the same channel of long notes takes the long chord program", stRock,
         {Unisci({{Programma(0, 0, 0)}, pianoLungo})}, 0,
         {"0:C0.0.10.00", "0:90.0.3C.32", "0:90.0.40.32", "0:90.0.43.32", "360:80.0.3C.00", "360:80.0.40.00",
          "360:80.0.43.00"}},
        {"an electric piano of long notes keeps its program and velocities", stRock,
         {Unisci({{Programma(0, 0, 4)}, pianoLungo})}, 0,
         {"0:C0.0.04.00", "0:90.0.3C.64", "0:90.0.40.64", "0:90.0.43.64", "360:80.0.3C.00", "360:80.0.40.00",
          "360:80.0.43.00"}},
        {"a string chord channel takes the long chord program", stRock,
         {Unisci({{Programma(0, 0, 48)}, piano})}, 0,
         {"0:C0.0.10.00", "0:90.0.3C.32", "0:90.0.40.32", "0:90.0.43.32", "100:80.0.3C.00", "100:80.0.40.00",
          "100:80.0.43.00"}},
        {"a choir chord channel keeps its program and velocities", stRock,
         {Unisci({{Programma(0, 0, 53)}, piano})}, 0,
         {"0:C0.0.35.00", "0:90.0.3C.64", "0:90.0.40.64", "0:90.0.43.64", "100:80.0.3C.00", "100:80.0.40.00",
          "100:80.0.43.00"}},
        {"a chord channel without a program change gets none and keeps its velocities", stRock,
         {Unisci({piano})}, 0,
         {"0:90.0.3C.64", "0:90.0.40.64", "0:90.0.43.64", "100:80.0.3C.00", "100:80.0.40.00", "100:80.0.43.00"}},
        {"a bass channel takes the bass program, a later choir program stays", stRock,
         {Unisci({{Programma(0, 1, 38), Programma(50, 1, 54)}, Accordo(0, 1, {36}, 100, 100)})}, 1,
         {"0:C0.1.22.00", "0:90.1.24.69", "50:C0.1.36.00", "100:80.1.24.00"}},
        {"the drum channel takes the kit and the drum factor, up to 127", stRock,
         {Unisci({{Programma(0, 9, 0)}, Accordo(0, 9, {36}, 10, 100)})}, 9,
         {"0:C0.9.10.00", "0:90.9.24.7F", "10:80.9.24.00"}},
        {"a drum channel without a program change gets none", stJazz,
         {Unisci({Accordo(0, 9, {36}, 10, 100)})}, 9, {"0:90.9.24.50", "10:80.9.24.00"}},
        {"stFunk moves a note whole to the sixteenth grid", stFunk,
         {Unisci({Accordo(130, 2, {72}, 120, 90), Accordo(300, 2, {74}, 10, 90)})}, 2,
         {"120:90.2.48.5A", "240:80.2.48.00", "360:90.2.4A.5A", "370:80.2.4A.00"}},
        {"stFunk quantises the drums too", stFunk,
         {Unisci({Accordo(70, 9, {36}, 10, 100)})}, 9, {"120:90.9.24.6E", "130:80.9.24.00"}},
        {"stRnB quantises nothing, drums included", stRnB,
         {Unisci({Accordo(70, 9, {36}, 10, 100), Accordo(130, 2, {72}, 120, 90)})}, 9,
         {"70:90.9.24.7D", "80:80.9.24.00"}},
        {"a loud bass comes down by the preset factor when the track's average is not lower", stJazz,
         {Unisci({OttoNote(1, 36, 100), OttoNote(2, 72, 80)})}, 1,
         {"0:90.1.24.5F", "100:80.1.24.00", "120:90.1.24.5F", "220:80.1.24.00", "240:90.1.24.5F", "340:80.1.24.00",
          "360:90.1.24.5F", "460:80.1.24.00", "480:90.1.24.5F", "580:80.1.24.00", "600:90.1.24.5F", "700:80.1.24.00",
          "720:90.1.24.5F", "820:80.1.24.00", "840:90.1.24.5F", "940:80.1.24.00"}},
        {"a bass not above the track's average keeps its velocities", stJazz,
         {Unisci({Accordo(0, 1, {36}, 10, 80), OttoNote(1, 36, 80), OttoNote(2, 72, 100)})}, 1,
         {"0:90.1.24.50", "0:90.1.24.50", "10:80.1.24.00", "100:80.1.24.00", "120:90.1.24.50", "220:80.1.24.00",
          "240:90.1.24.50", "340:80.1.24.00", "360:90.1.24.50", "460:80.1.24.00", "480:90.1.24.50", "580:80.1.24.00",
          "600:90.1.24.50", "700:80.1.24.00", "720:90.1.24.50", "820:80.1.24.00", "840:90.1.24.50", "940:80.1.24.00"}},
        {"a bass with fewer than 8 notes gets the plain bass factor", stJazz,
         {Unisci({Accordo(0, 1, {36}, 10, 100), OttoNote(2, 72, 60)})}, 1, {"0:90.1.24.5F", "10:80.1.24.00"}},
        {"a bend on a bass channel goes to the centre", stPop,
         {Unisci({{Bend(5, 1, 0, 80)}, Accordo(0, 1, {36}, 10, 100)})}, 1,
         {"0:90.1.24.64", "5:E0.1.00.40", "10:80.1.24.00"}},
        {"a bend on a guitar whose program the preset keeps stays", stPop,
         {Unisci({{Programma(0, 2, 25), Bend(5, 2, 0, 80)}, Accordo(0, 2, {72}, 10, 100)})}, 2,
         {"0:C0.2.19.00", "0:90.2.48.64", "5:E0.2.00.50", "10:80.2.48.00"}},
        {"a bend on a guitar chord channel given another program goes to the centre", stRock,
         {Unisci({{Programma(0, 0, 25), Bend(5, 0, 0, 80)}, piano})}, 0,
         {"0:C0.0.1E.00", "0:90.0.3C.32", "0:90.0.40.32", "0:90.0.43.32", "5:E0.0.00.40", "100:80.0.3C.00",
          "100:80.0.40.00", "100:80.0.43.00"}},
        {"the program of an earlier track decides a later track's bends", stPop,
         {Unisci({{Programma(0, 2, 25)}}), Unisci({{Bend(5, 2, 0, 80)}, Accordo(0, 2, {72}, 10, 100)})}, 2,
         {"0:C0.2.19.00", "0:90.2.48.64", "5:E0.2.00.50", "10:80.2.48.00"}},
        {"a carried program other than the track's first program flattens the bends before it", stPop,
         {Unisci({{Programma(0, 3, 25)}}), Unisci({{Bend(5, 3, 0, 80), Programma(6, 3, 26), Bend(7, 3, 0, 80)}})}, 3,
         {"0:C0.3.19.00", "5:E0.3.00.40", "6:C0.3.1A.00", "7:E0.3.00.50"}},
        {"a bend on a drum channel stays", stRock, {Unisci({{Bend(5, 9, 0, 80)}})}, 9, {"5:E0.9.00.50"}},
    };
}

TEST(ApplicaStileMidi, RulesOnSmallSongs) {
    CartellaTest cartella;
    for (const TCasoStile& caso : CasiStile()) {
        SCOPED_TRACE(caso.Nome);
        const std::string ingresso = cartella.file("in.mid");
        ScriviFile(ingresso, FileDiTracce(1, 480, caso.Tracce));
        std::string uscita;
        ASSERT_TRUE(ApplicaStileMidi(ingresso, caso.Stile, uscita));
        EXPECT_EQ(CanaleStilizzato(uscita, caso.Canale), caso.Atteso);
        fs::remove(uscita);
    }
}

TEST(ApplicaStileMidi, AMelodyChannelIsLeftAloneByEveryPreset) {
    CartellaTest cartella;
    const std::string ingresso = cartella.file("in.mid");
    // One note at a time and an average pitch of 73 make channel 4 a melody. Its starts, 0 and
    // 120, already lie on the sixteenth grid, so a preset that quantises moves nothing, and the
    // bend is off centre, so flattening it would show.
    ScriviFile(ingresso, FileDiTracce(0, 480, {Unisci({{Programma(0, 4, 73), Bend(10, 4, 5, 70)},
                                                       Accordo(0, 4, {72}, 100, 90), Accordo(120, 4, {74}, 100, 70)})}));
    const std::vector<std::string> atteso = {"0:C0.4.49.00", "0:90.4.48.5A", "10:E0.4.05.46", "100:80.4.48.00",
                                             "120:90.4.4A.46", "220:80.4.4A.00"};
    for (int32_t i = 0; i < CountStili(); ++i) {
        SCOPED_TRACE(NomeStile(StileDaIndice(i)));
        std::string uscita;
        ASSERT_TRUE(ApplicaStileMidi(ingresso, StileDaIndice(i), uscita));
        EXPECT_EQ(CanaleStilizzato(uscita, 4), atteso);
        fs::remove(uscita);
    }
}

TEST(ApplicaStileMidi, FailuresLeaveNoFile) {
    CartellaTest cartella;
    const std::string ingresso = cartella.file("in.mid");
    // The body is a lone end of track, so the chunk itself is whole and a failure comes from what
    // the case changes around it, first a header that declares two tracks.
    const Bytes traccia = ChunkTraccia({0x00, 0xFF, 0x2F, 0x00});
    std::string uscita;
    ScriviFile(ingresso, FileMidi(1, 2, 480, {traccia}));
    EXPECT_FALSE(ApplicaStileMidi(ingresso, stRock, uscita));
    // The output name is set even when the call fails, which is why the checks look at the disk
    // and not for an empty name.
    EXPECT_EQ(uscita.rfind(platform::CartellaTemporanea() + "styled_", 0), 0u);
    EXPECT_FALSE(fs::exists(uscita));
    EXPECT_FALSE(ApplicaStileMidi(cartella.file("missing.mid"), stRock, uscita));
    EXPECT_FALSE(fs::exists(uscita));

    // The header now agrees with the chunks, so the style alone can cause the failure: 14 is one
    // past the last index, 13.
    ScriviFile(ingresso, FileMidi(1, 1, 480, {traccia}));
    EXPECT_FALSE(ApplicaStileMidi(ingresso, static_cast<TStileMidi>(14), uscita));
    EXPECT_FALSE(fs::exists(uscita));
    EXPECT_FALSE(ApplicaStileMidi(ingresso, static_cast<TStileMidi>(-1), uscita));
    EXPECT_FALSE(fs::exists(uscita));
}

TEST(StiliMidi, NamesAndIndices) {
    EXPECT_EQ(CountStili(), 14);
    // Indices outside 0 to 13 fall back to stPop, whereas a style value outside that range is
    // named Originale.
    const std::vector<std::pair<int32_t, TStileMidi>> indici = {{0, stRock}, {7, stDisco}, {13, stRnB}, {-1, stPop}, {14, stPop}};
    for (const auto& [indice, stile] : indici) EXPECT_EQ(StileDaIndice(indice), stile) << indice;
    EXPECT_EQ(NomeStile(stRock), "Rock");
    EXPECT_EQ(NomeStile(stDisco), "Disco / Dance");
    EXPECT_EQ(NomeStile(stRnB), "R&B");
    EXPECT_EQ(NomeStile(static_cast<TStileMidi>(14)), "Originale");
    EXPECT_EQ(NomeStile(static_cast<TStileMidi>(-1)), "Originale");
}

TEST(RuoliCanali, RoleOfEveryChannel) {
    TArrayEventi eventi = Unisci({Accordo(0, 1, {48, 48, 48}, 10, 90),      // average 48: bass, even as chords
                                  Accordo(0, 2, {60, 64, 67}, 10, 90),      // three at once: chords
                                  Accordo(0, 3, {60, 64}, 10, 90),          // two at once: melody
                                  Accordo(20, 3, {67}, 10, 90),
                                  {Programma(0, 4, 0), Controllo(0, 9, 7, 100)}});  // no notes
    std::array<int32_t, 16> ruoli{};
    RuoliCanali(eventi, ruoli);
    EXPECT_EQ(ruoli[0], rcNessuno);
    EXPECT_EQ(ruoli[1], rcBasso);
    EXPECT_EQ(ruoli[2], rcAccordi);
    EXPECT_EQ(ruoli[3], rcMelodia);
    // A program change alone gives channel 4 no role, while channel 9 counts as drums on a mere
    // controller, without a note.
    EXPECT_EQ(ruoli[4], rcNessuno);
    EXPECT_EQ(ruoli[9], rcBatteria);
}

TEST(ClasseFamigliaGM, ClassBoundaries) {
    // Class 0 is expected at 0, 7, 16, 19, 24 and 31, class 1 at 40, 55, 88 and 95, class 2 at 56
    // and 79, and class 3 for the other values listed, among them -1, which AnalisiLegato gives
    // for a channel without a program.
    const std::vector<std::pair<int32_t, int32_t>> casi = {
        {-1, 3}, {0, 0}, {7, 0}, {8, 3}, {15, 3}, {16, 0}, {19, 0}, {20, 3}, {24, 0}, {31, 0}, {32, 3},
        {39, 3}, {40, 1}, {55, 1}, {56, 2}, {79, 2}, {80, 3}, {87, 3}, {88, 1}, {95, 1}, {96, 3}, {127, 3}};
    for (const auto& [programma, classe] : casi) EXPECT_EQ(ClasseFamigliaGM(programma), classe) << programma;
}

TEST(AnalisiLegato, FirstProgramsAndLongNoteShares) {
    // Division 480: a note of 360 ticks is long, one of 359 is not; a second program change
    // does not replace the first.
    TArrayEventi eventi = Unisci({{Programma(0, 0, 5), Programma(1, 0, 9)}, Accordo(0, 0, {60}, 360, 90),
                                  Accordo(400, 0, {62}, 359, 90), Accordo(800, 0, {64}, 359, 90),
                                  Accordo(1200, 0, {65}, 1000, 90), {Nota(0, 1, 60, 90)}});
    std::array<int32_t, 16> primi{};
    std::array<double, 16> quote{};
    AnalisiLegato(eventi, 480, primi, quote);
    EXPECT_EQ(primi[0], 5);
    EXPECT_EQ(primi[1], -1);
    // Channel 0 has four closed notes of 360, 359, 359 and 1000 ticks; two of the four are long.
    EXPECT_DOUBLE_EQ(quote[0], 0.5);
    EXPECT_DOUBLE_EQ(quote[1], 0.0);  // a note never closed does not count

    // With division 1 the threshold is still one tick.
    AnalisiLegato(Unisci({Accordo(0, 2, {60}, 1, 90), Accordo(5, 2, {62}, 0, 90)}), 1, primi, quote);
    // The lengths are 1 and 0, so one of two notes reaches the threshold: a zero-length note
    // counts in the total but not as long.
    EXPECT_DOUBLE_EQ(quote[2], 0.5);
}

}  // namespace

namespace {

TEST(ApplicaStileMidi, QuantisesADenseSongTheSameWayEachTime) {
    CartellaTest cartella;
    const std::string ingresso = cartella.file("densa.mid");
    ScriviFile(ingresso, canzone_densa::CanzoneDensaBytes());
    std::string uscita, ancora;
    ASSERT_TRUE(ApplicaStileMidi(ingresso, stFunk, uscita));
    // The same input is styled twice; equal bytes show that a run leaves nothing behind that
    // changes the next one.
    ASSERT_TRUE(ApplicaStileMidi(ingresso, stFunk, ancora));
    Bytes a, b;
    ASSERT_TRUE(platform::LeggiFileBinario(uscita, a));
    ASSERT_TRUE(platform::LeggiFileBinario(ancora, b));
    EXPECT_EQ(a, b);

    TFileMidiTracce prima, dopo;
    ASSERT_TRUE(LeggiFileMidiTracce(ingresso, prima));
    ASSERT_TRUE(LeggiFileMidiTracce(uscita, dopo));
    // Quantising moves events without adding or dropping any, so the tracks, and the events in
    // them, keep their count.
    ASSERT_EQ(dopo.Tracce.size(), prima.Tracce.size());
    for (size_t t = 0; t < dopo.Tracce.size(); ++t) {
        EXPECT_EQ(dopo.Tracce[t].size(), prima.Tracce[t].size());
        for (const TEventoMidi& e : dopo.Tracce[t]) {
            // Only sounding starts must lie on the 120-tick grid. A note-on of velocity 0 acts as
            // an end, and ends follow the shift of their note, so they may fall off the grid, as
            // 370 does in the table.
            if (e.Tipo == 0x90 && e.Dato2 > 0) {
                ASSERT_EQ(e.Tick % 120, 0) << Descrivi(e);
            }
        }
    }
    fs::remove(uscita);
    fs::remove(ancora);
}

}  // namespace
