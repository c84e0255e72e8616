/*
 * Checks reading, measuring and cutting MIDI files at the level of bytes and ticks. Helpers
 * assemble tracks from raw bytes or from note lists; the module then reads them, computes seconds
 * through the tempo map, cuts at a second, extracts a window or picks the busiest window. Results
 * are compared with whole files, with "tick:bytes" rows from the module's own reader, or with
 * seconds worked out by hand. Without a tempo event the rate is 120 beats per minute, so at 480
 * ticks per quarter a second is 960 ticks.
 */
#include "analysis/midi_taglio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "analysis/midi_taglio_file.h"
#include "analysis/midi_taglio_tempi.h"
#include "platform/file_binario.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/midi_eventi.h"
#include "support/tempi_note_prova.h"

namespace {

namespace fs = std::filesystem;
using namespace midi_eventi;

std::string Esa(const std::vector<uint8_t>& b) {
    static const char* cifre = "0123456789ABCDEF";
    std::string s;
    for (uint8_t x : b) s += {cifre[x >> 4], cifre[x & 15]};
    return s;
}

// "tick:bytes" of every event of every track, as the module's own reader sees them.
std::vector<std::vector<std::string>> EventiGrezzi(const std::string& percorso) {
    // An unreadable file gives no rows at all, while a readable one gives a row per track, even
    // for a track without events. The damaged-file cases rely on this difference.
    uint16_t formato = 0, divisione = 0;
    midi_taglio::TArrTracce tracce;
    std::vector<std::vector<std::string>> righe;
    if (!midi_taglio::LeggiMidiFile(percorso, formato, divisione, tracce)) return righe;
    for (const midi_taglio::TTraccia& t : tracce) {
        righe.emplace_back();
        for (const midi_taglio::TEvT& e : t.Eventi) righe.back().push_back(std::to_string(e.Tick) + ":" + Esa(e.Dati));
    }
    return righe;
}

Bytes Leggi(const std::string& percorso) {
    Bytes b;
    platform::LeggiFileBinario(percorso, b);
    return b;
}

// A tempo event after delta ticks, in microseconds per quarter written as three bytes, highest
// first: 250000 is 03 D0 90. Values above 0xFFFFFF would lose their top bits.
Bytes Tempo(uint32_t delta, uint32_t tempo) {
    Bytes b;
    ScriviVLQ(b, delta);
    b.insert(b.end(), {0xFF, 0x51, 0x03, static_cast<uint8_t>(tempo >> 16), static_cast<uint8_t>(tempo >> 8),
                       static_cast<uint8_t>(tempo)});
    return b;
}

Bytes Concatena(std::initializer_list<Bytes> parti) {
    Bytes b;
    for (const Bytes& p : parti) b.insert(b.end(), p.begin(), p.end());
    return b;
}

const Bytes kFine = {0x00, 0xFF, 0x2F, 0x00};

TEST(LeggiMidiFileTaglio, KeepsEveryEventAsItsBytesWithItsStatus) {
    CartellaTest cartella;
    const std::string f = cartella.file("a.mid");
    // Running status across a meta and a SysEx, an escape, a program change, a short tempo.
    ScriviFile(f, FileMidi(1, 1, 96, {ChunkTraccia({0x00, 0x90, 0x3C, 0x40, 0x10, 0xFF, 0x01, 0x01, 0x41, 0x00, 0x3C,
                                                    0x00, 0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x05, 0x3E, 0x10, 0x00, 0xF7,
                                                    0x00, 0x00, 0xC3, 0x05, 0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1, 0x00,
                                                    0xFF, 0x2F, 0x00})}));
    // Running status survives both the meta event and the SysEx: 3C 00 at tick 16 and 3E 10 at
    // tick 21 are still read as 0x90 events, and their rows show the status that the file leaves
    // out. The tempo with two data bytes is kept as written.
    EXPECT_EQ(EventiGrezzi(f), (std::vector<std::vector<std::string>>{
                                   {"0:903C40", "16:FF010141", "16:903C00", "16:F0027EF7", "21:903E10", "21:F700",
                                    "21:C305", "21:FF510207A1", "21:FF2F00"}}));
    StessiTempiDellaLetturaIntera(f);
}

TEST(LeggiMidiFileTaglio, DamagedTracksAndHeaders) {
    CartellaTest cartella;
    const std::string f = cartella.file("a.mid");
    const Bytes traccia = ChunkTraccia(Concatena({{0x00, 0x90, 0x3C, 0x40}, kFine}));
    struct TCaso {
        const char* Nome;
        Bytes File;
        std::vector<std::vector<std::string>> Atteso;  // empty: unreadable
    };
    // Only the chunk's name changes; its length stays right, so the name alone must stop the
    // reader.
    Bytes estraneo = traccia;
    std::copy_n("JUNK", 4, estraneo.begin());
    // Damage inside a track ends that track and keeps the complete events before it; a foreign
    // chunk ends the file but keeps the tracks already read. A data byte without a status to
    // apply, in contrast, makes the whole file unreadable, as do a first chunk of another kind, a
    // missing track, a short header and a division of 0 or with its top bit set, which counts
    // time-code frames and not quarters.
    const std::vector<TCaso> casi = {
        {"an event cut short ends the track", FileMidi(1, 1, 96, {ChunkTraccia({0x00, 0x90, 0x3C, 0x40, 0x00, 0x90, 0x3C})}),
         {{"0:903C40"}}},
        {"a meta cut short ends the track", FileMidi(1, 1, 96, {ChunkTraccia({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x05, 0x41})}),
         {{"0:903C40"}}},
        {"a delta of five bytes ends the track",
         FileMidi(1, 1, 96, {ChunkTraccia({0x00, 0x90, 0x3C, 0x40, 0x81, 0x81, 0x81, 0x81, 0x01, 0x3C, 0x00})}), {{"0:903C40"}}},
        {"a chunk longer than the file reads the rest", FileMidi(1, 1, 96, {ChunkTracciaConLunghezza({0x00, 0x90, 0x3C, 0x40}, 99)}),
         {{"0:903C40"}}},
        {"a foreign chunk ends the reading", FileMidi(1, 3, 96, {traccia, estraneo, traccia}), {{"0:903C40", "0:FF2F00"}}},
        {"a data byte with no running status", FileMidi(1, 1, 96, {ChunkTraccia({0x00, 0x3C, 0x40})}), {}},
        {"a first chunk that is not a track", FileMidi(1, 1, 96, {estraneo}), {}},
        {"no track at all", FileMidi(1, 0, 96, {}), {}},
        {"division 0", FileMidi(1, 1, 0, {traccia}), {}},
        {"a time-code division", FileMidi(1, 1, 0xE728, {traccia}), {}},
        {"a header shorter than 14 bytes", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6}, {}},
    };
    for (const TCaso& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        ScriviFile(f, caso.File);
        EXPECT_EQ(EventiGrezzi(f), caso.Atteso);
        // The duration is negative exactly for the files that the reader refuses.
        EXPECT_EQ(DurataMidiSecondi(f) < 0, caso.Atteso.empty());
        StessiTempiDellaLetturaIntera(f);
        StesseMedianeDellaLetturaIntera(f);
    }
    uint16_t formato = 0, divisione = 0;
    midi_taglio::TArrTracce tracce;
    EXPECT_FALSE(midi_taglio::LeggiMidiFile(cartella.file("missing.mid"), formato, divisione, tracce));
    // The call replaces the zeros set above, so a failed read leaves format 1 and division 480.
    EXPECT_EQ(formato, 1);
    EXPECT_EQ(divisione, 480);
}

TEST(DurataMidiSecondi, FollowsTheTempoMap) {
    CartellaTest cartella;
    const std::string f = cartella.file("a.mid");
    const Bytes note = ChunkTraccia(Concatena({{0x00, 0x90, 0x3C, 0x40, 0x87, 0x40, 0x80, 0x3C, 0x00}, kFine}));  // 960 ticks
    struct TCaso {
        const char* Nome;
        Bytes File;
        double Secondi;
    };
    // With the change half-way, 480 ticks at 500000 take 0.5 s and 480 at 250000 take 0.25 s,
    // together 0.75. Where two tracks set a tempo at tick 0, the later track's 1000000 gives 960 /
    // 480 = 2 s. In the last case delta 8F 00 is 1920 ticks, and at 96 per quarter a second has
    // 192, so an end of track that follows no note still makes 10 s.
    const std::vector<TCaso> casi = {
        {"no tempo: 120 beats per minute", FileMidi(1, 1, 480, {note}), 1.0},
        {"a tempo change half-way", FileMidi(1, 2, 480, {ChunkTraccia(Concatena({Tempo(480, 250000), kFine})), note}), 0.75},
        {"a tempo whose length is not 3 is ignored",
         FileMidi(1, 2, 480, {ChunkTraccia({0x00, 0xFF, 0x51, 0x04, 0x03, 0xD0, 0x90, 0x00, 0x00, 0xFF, 0x2F, 0x00}), note}),
         1.0},
        {"of two tempos at one tick the later track's governs",
         FileMidi(1, 3, 480, {ChunkTraccia(Concatena({Tempo(0, 250000), kFine})), ChunkTraccia(Concatena({Tempo(0, 1000000), kFine})),
                              note}),
         2.0},
        {"a tempo at the last tick changes nothing",
         FileMidi(1, 2, 480, {ChunkTraccia(Concatena({Tempo(960, 2000000), kFine})), note}), 1.0},
        {"the last tick of any track counts, end of track included",
         FileMidi(1, 2, 96, {note, ChunkTraccia({0x00, 0xFF, 0x01, 0x00, 0x8F, 0x00, 0xFF, 0x2F, 0x00})}), 1920 / 192.0},
    };
    for (const TCaso& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        ScriviFile(f, caso.File);
        EXPECT_DOUBLE_EQ(DurataMidiSecondi(f), caso.Secondi);
        StessiTempiDellaLetturaIntera(f);
    }
    EXPECT_EQ(DurataMidiSecondi(cartella.file("missing.mid")), -1);
}

// The rounding and the segment search are the tempo map's (tests/midi/mappa_tempo_test.cpp);
// here what the cut routines add: the last tick as the limit, a tempo of 0 kept as written.
TEST(SecondiATick, StopsAtTheLastTick) {
    // Two changes share tick 480 and the later entry, 1000000, governs. So 1.5 s is 480 ticks in
    // the first half second plus 480 in the next second, 960.
    const midi_taglio::TArrTempi tempi{{480, 480}, {250000, 1000000}};
    // 480 ticks at 120 bpm (0.5 s), then one tick every 1/480 s.
    EXPECT_EQ(midi_taglio::SecondiATick(tempi, 480, 10000, 0.25), 240);
    EXPECT_EQ(midi_taglio::SecondiATick(tempi, 480, 10000, 1.5), 960);
    EXPECT_EQ(midi_taglio::SecondiATick({}, 128, 10000, 5 / 512.0), 2);  // 2.5 ticks: to even
    EXPECT_EQ(midi_taglio::SecondiATick(tempi, 480, 700, 100), 700);
    // The tick count would be far beyond 64 bits, so the limit must apply before the conversion to
    // an integer.
    EXPECT_EQ(midi_taglio::SecondiATick({}, 96, 700, 1e300), 700);
    EXPECT_EQ(midi_taglio::SecondiATick({{0}, {0}}, 96, 700, 1), 700);  // a tempo of 0 never ends
    EXPECT_DOUBLE_EQ(midi_taglio::TickASecondi(tempi, 480, 960), 1.5);
    EXPECT_DOUBLE_EQ(midi_taglio::TickASecondi(tempi, 480, 480), 0.5);
    // Ticks under a tempo of 0 take no time: the total stays at the 0.5 s reached at tick 480.
    EXPECT_DOUBLE_EQ(midi_taglio::TickASecondi({{480}, {0}}, 480, 960), 0.5);
}

TEST(TabellaTempi, GivesTheSameSecondsAsTheWalk) {
    midi_taglio::TArrTempi tempi;
    for (int i = 0; i < 200; ++i) {
        // Uneven gaps of 32, 37 or 42 ticks, with the last change at 7368, so the loop to 8000
        // also asks for ticks beyond it.
        tempi.Tick.push_back(i * 37 + (i % 3 == 0 ? 0 : 5));
        tempi.Microsecondi.push_back(300000 + i * 7919 % 400000);
    }
    // A second change at the last tick checks that the later of two equal ticks wins in the table
    // too.
    tempi.Tick.push_back(tempi.Tick.back());
    tempi.Microsecondi.push_back(123457);
    const TSecondiTempo tabella = midi_taglio::SecondiTempi(tempi, 192);
    for (int64_t tick = 0; tick < 8000; tick += 3) {
        // The walk of the timing routine, step by step.
        double secondi = 0;
        uint32_t tempo = 500000;
        int64_t inizio = 0;
        // The comparison is strict: a change at the tick asked for has no effect yet. On equal
        // ticks the inner test adds no time, but the tempo is still replaced.
        for (size_t k = 0; k < tempi.Tick.size() && tempi.Tick[k] < tick; ++k) {
            if (tempi.Tick[k] > inizio) {
                secondi += static_cast<double>(tempi.Tick[k] - inizio) * tempo / 1'000'000.0 / 192;
                inizio = tempi.Tick[k];
            }
            tempo = static_cast<uint32_t>(tempi.Microsecondi[k]);
        }
        secondi += static_cast<double>(tick - inizio) * tempo / 1'000'000.0 / 192;
        // Exact equality, not a tolerance: the table must add the same terms in the same order as
        // the walk, or the last bits would differ.
        ASSERT_EQ(SecondiAlTick(tabella, tick), secondi) << tick;
        ASSERT_EQ(midi_taglio::TickASecondi(tempi, 192, tick), secondi) << tick;
    }
}

// 480 ticks per quarter, 120 bpm: a second is 960 ticks.
const Bytes kBranoTronca = Concatena({{0x00, 0xFF, 0x03, 0x01, 'A', 0x00, 0x90, 0x3C, 0x40, 0x83, 0x60, 0x3C, 0x00,  // 480: off by velocity 0
                                       0x00, 0x90, 0x3E, 0x40, 0x87, 0x40, 0x80, 0x3E, 0x00},                       // 1440
                                      kFine});

TEST(TroncaMidiAtSecondi, CutsClosesAndEndsEveryTrack) {
    CartellaTest cartella;
    const std::string origine = cartella.file("a.mid");
    const std::string destinazione = cartella.file("b.mid");
    ScriviFile(origine, FileMidi(0, 1, 480, {ChunkTraccia(kBranoTronca)}));
    ASSERT_TRUE(TroncaMidiAtSecondi(origine, destinazione, 0.75));
    // 0.75 s is tick 720. The note of pitch 3E, begun at 480, is closed there by a new note-off
    // 240 ticks later (81 70), followed by a new end of track. The 3C note-off that used running
    // status is written with its own 0x90.
    EXPECT_EQ(Leggi(destinazione),
              FileMidi(0, 1, 480, {ChunkTraccia({0x00, 0xFF, 0x03, 0x01, 'A', 0x00, 0x90, 0x3C, 0x40, 0x83, 0x60, 0x90, 0x3C,
                                                 0x00, 0x00, 0x90, 0x3E, 0x40, 0x81, 0x70, 0x80, 0x3E, 0x00, 0x00, 0xFF,
                                                 0x2F, 0x00})}));

    // A note starting at the cut tick is kept and closed there; the header states the tracks read.
    const Bytes secondaTraccia = ChunkTraccia(Concatena({{0x85, 0x50, 0x91, 0x40, 0x30}, kFine}));  // tick 720
    // The header declares three tracks but the third chunk is not one. The copy must state two,
    // otherwise readers would look for a track that is not there.
    Bytes estraneo = secondaTraccia;
    std::copy_n("JUNK", 4, estraneo.begin());
    ScriviFile(origine, FileMidi(1, 3, 480, {ChunkTraccia(kBranoTronca), secondaTraccia, estraneo}));
    ASSERT_TRUE(TroncaMidiAtSecondi(origine, destinazione, 0.75));
    const auto tracce = EventiGrezzi(destinazione);
    ASSERT_EQ(tracce.size(), 2u);
    EXPECT_EQ(tracce[1], (std::vector<std::string>{"720:914030", "720:814000", "720:FF2F00"}));
    // The track count is stored highest byte first in header bytes 10 and 11, so a small count
    // stands in byte 11.
    EXPECT_EQ(Leggi(destinazione)[11], 2);
}

TEST(TroncaMidiAtSecondi, NothingToCutWritesNothing) {
    CartellaTest cartella;
    const std::string origine = cartella.file("a.mid");
    const std::string destinazione = cartella.file("b.mid");
    ScriviFile(origine, FileMidi(0, 1, 480, {ChunkTraccia(kBranoTronca)}));
    // The song lasts 1440 ticks, 1.5 s: a cut exactly at its end already counts as nothing to cut.
    for (double secondi : {0.0, -1.0, 1.5, 2.0}) {
        EXPECT_FALSE(TroncaMidiAtSecondi(origine, destinazione, secondi)) << secondi;
        EXPECT_FALSE(fs::exists(destinazione));
    }
    EXPECT_FALSE(TroncaMidiAtSecondi(cartella.file("missing.mid"), destinazione, 1));
    EXPECT_FALSE(TroncaMidiAtSecondi(origine, cartella.file("no/folder.mid"), 1));
}

// 120 bpm at 480 ticks per quarter: the window 0.5 s + 0.5 s is ticks 480-960.
const Bytes kBranoFinestra = {
    0x00, 0xC0, 0x05,                                // program
    0x00, 0xB0, 0x0A, 0x20,                          // pan
    0x00, 0xFF, 0x05, 0x01, 'x',                     // lyric
    0x00, 0x90, 0x3C, 0x40,                          // a note sounding across the window start
    0x64, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,        // 100: tempo
    0x64, 0xF0, 0x02, 0x7E, 0xF7,                    // 200: SysEx
    0x64, 0xF7, 0x01, 0x00,                          // 300: escape
    0x81, 0x34, 0x90, 0x40, 0x50,                    // 480: note in the window
    0x78, 0x80, 0x3C, 0x00,                          // 600: end of the note begun before
    0x64, 0xB0, 0x07, 0x64,                          // 700: volume
    0x82, 0x04, 0x90, 0x43, 0x50,                    // 960: note at the end tick
    0x28, 0x80, 0x40, 0x00,                          // 1000
    0x81, 0x48, 0x80, 0x43, 0x00,                    // 1200
    0x00, 0xFF, 0x2F, 0x00};

TEST(TagliaMidiFinestra, StartsWithTheStateInForceAndLeavesEarlierNotesOut) {
    CartellaTest cartella;
    const std::string origine = cartella.file("a.mid");
    const std::string destinazione = cartella.file("b.mid");
    ScriviFile(origine, FileMidi(0, 1, 480, {ChunkTraccia(kBranoFinestra)}));
    ASSERT_TRUE(TagliaMidiFinestra(origine, destinazione, 0.5, 0.5));
    // Program, pan, tempo and SysEx from before tick 480 are repeated at tick 0, while the lyric
    // and the escape are dropped. Note 3C began too early, so its start and its end at 600 are
    // both missing. Volume falls at 700 - 480 = 220 (81 5C). The note at the end tick 960 is kept
    // with no length, and both open notes are closed at 480.
    EXPECT_EQ(Leggi(destinazione),
              FileMidi(0, 1, 480, {ChunkTraccia({0x00, 0xC0, 0x05, 0x00, 0xB0, 0x0A, 0x20, 0x00, 0xFF, 0x51, 0x03, 0x07,
                                                 0xA1, 0x20, 0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x00, 0x90, 0x40, 0x50, 0x81,
                                                 0x5C, 0xB0, 0x07, 0x64, 0x82, 0x04, 0x90, 0x43, 0x50, 0x00, 0x80, 0x40,
                                                 0x00, 0x00, 0x80, 0x43, 0x00, 0x00, 0xFF, 0x2F, 0x00})}));

    // Past the song's end the window ends at the last tick.
    ASSERT_TRUE(TagliaMidiFinestra(origine, destinazione, 1.0, 10.0));
    // The window starts at tick 960, so the volume set at 700 now belongs to the repeated state,
    // and the note begun at 480 is left out. The end is the last tick, 1200 - 960 = 240.
    EXPECT_EQ(EventiGrezzi(destinazione),
              (std::vector<std::vector<std::string>>{{"0:C005", "0:B00A20", "0:FF510307A120", "0:F0027EF7", "0:B00764",
                                                      "0:904350", "240:804300", "240:FF2F00"}}));
}

TEST(TagliaMidiFinestra, RefusesEmptyWindows) {
    CartellaTest cartella;
    const std::string origine = cartella.file("a.mid");
    const std::string destinazione = cartella.file("b.mid");
    ScriviFile(origine, FileMidi(0, 1, 480, {ChunkTraccia(kBranoFinestra)}));
    // The song ends at 1.25 s, so a window from there is empty. A length of 1e-9 s is positive,
    // but start and end round to the same tick.
    const std::vector<std::pair<double, double>> casi = {{-0.1, 1}, {0, 0}, {0, -1}, {1.25, 1}, {3, 1}, {0, 1e-9}};
    for (const auto& [inizio, durata] : casi) {
        EXPECT_FALSE(TagliaMidiFinestra(origine, destinazione, inizio, durata)) << inizio << " " << durata;
        EXPECT_FALSE(fs::exists(destinazione));
    }
    EXPECT_FALSE(TagliaMidiFinestra(cartella.file("missing.mid"), destinazione, 0, 1));
}

// Division 1000 at one second per quarter: a tick is a millisecond.
struct TNotaSecondo {
    uint8_t Canale;
    int64_t Ms;
};

// Tempo bytes 0F 42 40 are 1000000 microseconds. Each note lasts 10 ms at pitch 60, so fineMs must
// not lie before the last note plus 10: the end of track is appended after the sort and is not
// moved.
void ScriviBranoMs(const std::string& percorso, const std::vector<TNotaSecondo>& note, int64_t fineMs) {
    TArrayEventi t = {Meta(0, 0x51, {0x0F, 0x42, 0x40})};
    for (const TNotaSecondo& n : note) {
        t.push_back(Nota(n.Ms, n.Canale, 60, 90));
        t.push_back(NotaOff(n.Ms + 10, n.Canale, 60));
    }
    // Note lists arrive channel by channel and may overlap in time. Sorting by tick gives the
    // order a track needs, and stability keeps the tempo first at tick 0.
    std::stable_sort(t.begin(), t.end(), [](const TEventoMidi& a, const TEventoMidi& b) { return a.Tick < b.Tick; });
    t.push_back(FineTraccia(fineMs));
    ScriviFile(percorso, FileDiTracce(0, 1000, {t}));
}

std::vector<TNotaSecondo> Note(uint8_t canale, int64_t daMs, int conteggio, int64_t passoMs) {
    std::vector<TNotaSecondo> n;
    for (int i = 0; i < conteggio; ++i) n.push_back({canale, daMs + i * passoMs});
    return n;
}

std::vector<TNotaSecondo> Insieme(std::initializer_list<std::vector<TNotaSecondo>> parti) {
    std::vector<TNotaSecondo> tutte;
    for (const auto& p : parti) tutte.insert(tutte.end(), p.begin(), p.end());
    return tutte;
}

TEST(InizioAutoFinestraMidi, ChoosesTheBusiestWindow) {
    CartellaTest cartella;
    const std::string f = cartella.file("a.mid");
    struct TCaso {
        const char* Nome;
        std::vector<TNotaSecondo> Note;
        int64_t FineMs;
        double Finestra;
        int32_t Passo;
        double Atteso;
    };
    // A window's end is exclusive. For N = 63, start 1 covers 1 to 61 s and holds notes at 60.0 to
    // 60.4, but not those at 61.0, so 0 wins there. Start 70 is the earliest whose 60 s reach the
    // note at 129 s. In the scattered case 35 notes on five channels, 7 on each, lose to 8 on a
    // single channel. With N = 81 the notes at the very beginning cannot win 0, because the search
    // starts at 10.
    const std::vector<TCaso> casi = {
        {"step 60: multiples of 60 up to N - 12", Note(0, 130'000, 20, 1000), 200'000, 60, 60, 120},
        {"step 60: a song shorter than 70 s gets 0", Note(0, 40'000, 20, 1000), 67'999, 60, 60, 0},
        {"step 1, N = 63: the candidates are 0 and 1", Note(0, 60'000, 5, 100), 61'500, 60, 1, 1},
        {"step 1, N = 63: no later candidate", Note(0, 61'000, 5, 100), 61'500, 60, 1, 0},
        {"step 1, N = 81: the first candidate is 10", Note(0, 0, 30, 100), 79'500, 60, 1, 10},
        {"step 1: the earliest start of the busiest windows wins",
         Insieme({Note(3, 20'000, 10, 1000), Note(4, 100'000, 30, 1000)}), 200'000, 60, 1, 70},
        {"a busy channel outweighs notes scattered over many channels",
         Insieme({Note(0, 20'000, 8, 100), Note(1, 100'000, 7, 100), Note(2, 100'000, 7, 100),
                  Note(4, 100'000, 7, 100), Note(5, 100'000, 7, 100), Note(6, 100'000, 7, 100)}),
         300'000, 60, 60, 0},
        {"the drums do not count", Insieme({Note(9, 130'000, 100, 100), Note(0, 10'000, 3, 100)}), 200'000, 60, 60, 0},
        {"a window longer than the song: 0", Note(0, 100'000, 20, 1000), 200'000, 300, 1, 0},
    };
    for (const TCaso& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        ScriviBranoMs(f, caso.Note, caso.FineMs);
        EXPECT_EQ(InizioAutoFinestraMidi(f, caso.Finestra, caso.Passo), caso.Atteso);
        // The one-read form answers both questions alike.
        const TDurataEFinestraMidi insieme = DurataEFinestraAutoMidi(f, caso.Finestra, caso.Passo);
        // Exact comparison on purpose: the combined call must not drift from the two separate
        // ones.
        EXPECT_EQ(insieme.InizioFinestra, caso.Atteso);
        EXPECT_EQ(insieme.Durata, DurataMidiSecondi(f));
    }
    EXPECT_EQ(InizioAutoFinestraMidi(cartella.file("missing.mid"), 60, 60), 0);
    const TDurataEFinestraMidi mancante = DurataEFinestraAutoMidi(cartella.file("missing.mid"), 60, 60);
    EXPECT_EQ(mancante.Durata, -1);
    EXPECT_EQ(mancante.InizioFinestra, 0);
}

TEST(InizioAutoFinestraMidi, OddWindowLengthsStayInsideTheSong) {
    CartellaTest cartella;
    const std::string f = cartella.file("a.mid");
    ScriviBranoMs(f, Note(0, 30'000, 20, 1000), 200'000);
    // Negative, huge, zero and undefined lengths must still give a start near the song's 200 s or
    // below. A result that is not a number would fail both comparisons, so it cannot slip through.
    for (double finestra : {-50.0, -1e300, 0.0, 1e300, std::nan("")}) {
        for (int32_t passo : {1, 60}) {
            const double inizio = InizioAutoFinestraMidi(f, finestra, passo);
            EXPECT_GE(inizio, 0) << finestra << " " << passo;
            EXPECT_LE(inizio, 202) << finestra << " " << passo;
        }
    }
}

TEST(MedianeNoteCanaliMidi, LowerMiddleNoteOfEveryChannel) {
    CartellaTest cartella;
    const std::string f = cartella.file("a.mid");
    // Of an even count the lower middle pitch is taken, so 40 and 50 give 40, while 30, 50 and 70
    // give 50 whatever their order in the file. Channel 2 has only a note-on of velocity 0 and
    // channel 3 only a note-off, so both keep -1, the value for a channel without notes.
    TArrayEventi t = {Nota(0, 0, 40, 90), Nota(0, 0, 50, 90),                      // 40 and 50: 40
                      Nota(0, 1, 70, 90), Nota(0, 1, 30, 90), Nota(0, 1, 50, 90),  // odd count: 50
                      Nota(0, 9, 36, 90), Nota(0, 2, 60, 0),                       // drums count; velocity 0 does not
                      NotaOff(5, 3, 60), FineTraccia(5)};
    ScriviFile(f, FileDiTracce(0, 96, {t}));
    // Starts at 0, so each -1 in the result must have been written by the call.
    TMedianeNote mediane{};
    ASSERT_TRUE(MedianeNoteCanaliMidi(f, mediane));
    TMedianeNote attese;
    attese.fill(-1);
    attese[0] = 40;
    attese[1] = 50;
    attese[9] = 36;
    EXPECT_EQ(mediane, attese);

    // Filled with 7 to show that a failed read overwrites earlier medians with -1 and does not
    // leave them standing.
    mediane.fill(7);
    EXPECT_FALSE(MedianeNoteCanaliMidi(cartella.file("missing.mid"), mediane));
    TMedianeNote vuote;
    vuote.fill(-1);
    EXPECT_EQ(mediane, vuote);
}

}  // namespace
