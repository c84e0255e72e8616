/*
 * Checks two clean-ups of fretted parts: ConvertiScivolate, which turns runs of short neighbouring
 * notes into slides, and AssorbiAbbellimentiAccordo, which folds grace notes into the chord they
 * lead to. The cases list notes as start, length and pitch. The helpers turn them into events,
 * build a track, run the conversion and return the new track, whose notes and bends are compared
 * with the expected ones. With the tempo map used throughout, a tick is a millisecond, so the
 * numbers in the cases can be read directly against the time limits.
 */
#include <gtest/gtest.h>

#include "midi/correttore_tipi.h"
#include "support/note_traccia.h"

namespace {

using namespace note_traccia;
using Note = std::vector<TNotaSuonata>;
using Bend = std::vector<TBendLetto>;

// Division 2000 at 2,000,000 us per quarter note: a tick lasts exactly 1 ms.
const TMappaTempo kMillisecondi{{0}, {2000000}};
constexpr int32_t kDivisione = 2000;
constexpr uint8_t kBasso = 1;
constexpr uint8_t kChitarra = 2;

TCanaliPasso Selezione(std::initializer_list<uint8_t> canali) {
    TCanaliPasso s{};
    for (const uint8_t c : canali) s[c] = true;
    return s;
}

// Holds a length, not an end: {1000, 100, 36} sounds from 1000 to 1100. The expected notes are
// written with start and end instead, so the two forms must not be mixed up.
struct TNotaProva {
    int64_t Inizio;
    int64_t Durata;
    uint8_t Numero;
    uint8_t Velocita = 100;
};

std::vector<TEventoMidi> Suonate(uint8_t canale, std::initializer_list<TNotaProva> note) {
    std::vector<TEventoMidi> eventi;
    for (const TNotaProva& n : note) Suona(eventi, n.Inizio, n.Inizio + n.Durata, canale, n.Numero, n.Velocita);
    return eventi;
}

// Both channels are open to conversion, but only the guitar is in the second selection. That makes
// the difference between the tests: a bass slide becomes one note with bends, a guitar slide keeps
// its notes and joins them.
TArrayEventi Scivolate(std::vector<TEventoMidi> eventi) {
    TArrayEventi t = Traccia(std::move(eventi));
    ConvertiScivolate(t, Selezione({kBasso, kChitarra}), Selezione({kChitarra}), kMillisecondi, kDivisione);
    return t;
}

// Appends without regard to time, so an event at 500 can follow notes at 1000. The list still has
// to go through Traccia before it is used.
std::vector<TEventoMidi> Con(std::vector<TEventoMidi> a, std::initializer_list<TEventoMidi> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ConvertiScivolate, ABassSlideBecomesOneNoteGlidingOnTheWheel) {
    // An empty bend list is a check too: the channel must then have no bend at all.
    struct TCaso {
        const char* nome;
        std::vector<TEventoMidi> eventi;
        Note note;
        Bend bend;
    };
    const auto scala = Suonate(kBasso, {{1000, 100, 36}, {1100, 100, 37}, {1200, 100, 38}});
    // The notes are 20 ms apart, so an earlier note can end 30 or 31 ms into the run, on either
    // side of the limit.
    const auto rapida = Suonate(kBasso, {{1000, 20, 36}, {1020, 20, 37}, {1040, 100, 38}});
    // Controllers 101 and 100 at 0 select the pitch bend range, and controller 6 then sets it to 1
    // semitone. The selection must come before the value.
    const std::vector<TEventoMidi> range1 = {Cc(0, kBasso, 101, 0), Cc(0, kBasso, 100, 0), Cc(0, kBasso, 6, 1)};
    // The surviving note has the pitch of the last one, and the wheel starts below it. With the
    // usual range of 2 semitones one semitone is 4096, so 36 and 37 against 38 give -8192 and
    // -4096, then 0. A wheel resting at 200 shifts these to -7992, -3896 and 200. On range 1 a
    // semitone is the full 8192, so 37 is the lowest pitch within reach of 38.
    const std::vector<TCaso> casi = {
        {"three touching semitones", scala, {{1000, 1300, 38, 100}}, {{1000, -8192}, {1100, -4096}, {1200, 0}}},
        {"the wheel already off centre by 200", Con(scala, {BendDi(500, kBasso, 200)}), {{1000, 1300, 38, 100}},
         {{500, 200}, {1000, -7992}, {1100, -3896}, {1200, 200}}},
        // On range 1 the 36 lies too far from the target: the slide starts from the 37.
        {"a note beyond the bend range", Con(scala, {range1[0], range1[1], range1[2]}),
         {{1000, 1100, 36, 100}, {1100, 1300, 38, 100}}, {{1100, -8192}, {1200, 0}}},
        {"a note longer than 160 ms", Suonate(kBasso, {{1000, 161, 36}, {1161, 100, 37}, {1261, 100, 38}}),
         {{1000, 1161, 36, 100}, {1161, 1361, 38, 100}}, {{1161, -4096}, {1261, 0}}},
        {"a gap of 31 ms", Suonate(kBasso, {{1000, 100, 36}, {1131, 100, 37}}),
         {{1000, 1100, 36, 100}, {1131, 1231, 37, 100}}, {}},
        {"a leap of three", Suonate(kBasso, {{1000, 100, 36}, {1100, 100, 39}}),
         {{1000, 1100, 36, 100}, {1100, 1200, 39, 100}}, {}},
        {"the wheel off centre by 251", Con(scala, {BendDi(500, kBasso, 251)}),
         {{1000, 1100, 36, 100}, {1100, 1200, 37, 100}, {1200, 1300, 38, 100}}, {{500, 251}}},
        {"a bend inside the slide", Con(scala, {BendDi(1150, kBasso, -300), BendDi(1199, kBasso, 0)}),
         {{1000, 1100, 36, 100}, {1100, 1200, 37, 100}, {1200, 1300, 38, 100}}, {{1150, -300}, {1199, 0}}},
        {"a held note under the chain",
         Con(scala, {Evento(900, 0x90, kBasso, 48, 80), Evento(2000, 0x80, kBasso, 48, 0)}),
         {{900, 2000, 48, 80}, {1000, 1100, 36, 100}, {1100, 1200, 37, 100}, {1200, 1300, 38, 100}}, {}},
        // Short notes 20 ms apart under an earlier note: it must stop within 30 ms of the
        // chain's first onset.
        {"an earlier note stops 30 ms into the slide",
         Con(rapida, {Evento(900, 0x90, kBasso, 48, 80), Evento(1030, 0x80, kBasso, 48, 0)}),
         {{900, 1030, 48, 80}, {1000, 1140, 38, 100}}, {{1000, -8192}, {1020, -4096}, {1040, 0}}},
        {"an earlier note stops 31 ms into it: the slide starts later",
         Con(rapida, {Evento(900, 0x90, kBasso, 48, 80), Evento(1031, 0x80, kBasso, 48, 0)}),
         {{900, 1031, 48, 80}, {1000, 1020, 36, 100}, {1020, 1140, 38, 100}}, {{1020, -4096}, {1040, 0}}},
    };
    // The near misses break one rule at a time: a note of at most 160 ms, a gap of at most 30 ms,
    // a step of at most 2 semitones, a wheel within 250 of the centre, no bend during the run and
    // no other note held under it. If only the start of a run breaks a rule, the rest can still
    // slide.
    for (const TCaso& c : casi) {
        const TArrayEventi t = Scivolate(c.eventi);
        EXPECT_EQ(NoteSuonate(t, kBasso), c.note) << c.nome;
        EXPECT_EQ(BendCanale(t, kBasso), c.bend) << c.nome;
    }
}

TEST(ConvertiScivolate, TheGlideBendsSortJustBeforeTheirNotes) {
    const TArrayEventi t = Scivolate(Con(Suonate(kBasso, {{1000, 100, 36}, {1100, 100, 37}}), {Cc(1000, kBasso, 7, 90)}));
    std::vector<int> tipi;
    for (const TEventoMidi& e : t) tipi.push_back(e.Tipo);
    // At tick 1000 the bend must precede the note-on, or the note would be struck at the wrong
    // pitch, and the controller follows. The bend at 1100 replaces the end of the first note and
    // the start of the second, so a single note-off remains.
    EXPECT_EQ(tipi, (std::vector<int>{0xE0, 0x90, 0xB0, 0xE0, 0x80}));
}

TEST(ConvertiScivolate, AGuitarSlideIsPlayedLegato) {
    // The gaps of 20 ms close, as the first two notes are stretched to the next onset. The last
    // keeps its own end, 1280.
    EXPECT_EQ(NoteSuonate(Scivolate(Suonate(kChitarra, {{1000, 80, 36}, {1100, 80, 37}, {1200, 80, 38}})), kChitarra),
              (Note{{1000, 1100, 36, 100}, {1100, 1200, 37, 100}, {1200, 1280, 38, 100}}));
    // Overlapping by 20 ms: each note now ends where the next starts.
    EXPECT_EQ(NoteSuonate(Scivolate(Suonate(kChitarra, {{1000, 120, 60}, {1100, 120, 62}})), kChitarra),
              (Note{{1000, 1100, 60, 100}, {1100, 1220, 62, 100}}));
}

TEST(ConvertiScivolate, AChainEndingInAStruckChordCollapsesOntoItsFirstAttack) {
    for (const uint8_t canale : {kBasso, kChitarra}) {
        // The 67 comes 10 ms after the 64, so the run ends in a chord. Both notes move to 1000 and
        // take 110, the velocity of the first attack, but keep their ends, 1280 and 1510. Nothing
        // is left of the 60 and the 62.
        const auto eventi = Suonate(canale, {{1000, 80, 60, 110}, {1100, 80, 62, 90}, {1200, 80, 64, 70}, {1210, 300, 67, 100}});
        const TArrayEventi t = Scivolate(eventi);
        EXPECT_EQ(NoteSuonate(t, canale), (Note{{1000, 1280, 64, 110}, {1000, 1510, 67, 110}})) << int{canale};
        EXPECT_TRUE(BendCanale(t, canale).empty());
    }
    // A partner struck just before the chain and already over at its first onset keeps its
    // note-on before its note-off.
    const TArrayEventi breve = Scivolate(Suonate(kChitarra, {{998, 1, 70}, {1000, 10, 60}, {1010, 10, 61}, {1020, 100, 62}}));
    // The partner started at 998 and ended at 999. Moving it to 1000 would put its start after its
    // end, so it stops at 999 with no length.
    EXPECT_EQ(NoteSuonate(breve, kChitarra), (Note{{999, 999, 70, 100}, {1000, 1120, 62, 100}}));
    // The partner 31 ms after the chain's last note: a bass slide instead.
    const TArrayEventi t = Scivolate(Suonate(kBasso, {{1000, 80, 60}, {1100, 80, 61}, {1200, 80, 62}, {1231, 300, 67}}));
    EXPECT_EQ(NoteSuonate(t, kBasso), (Note{{1000, 1280, 62, 100}, {1231, 1531, 67, 100}}));
}

TEST(ConvertiScivolate, UnselectedChannelsAndOpenNotesStay) {
    auto eventi = Suonate(3, {{1000, 100, 36}, {1100, 100, 37}});
    // NoteSuonate reports an end of -1 for a note without a note-off. Such a note has no known
    // length and cannot begin a slide, so the 37 after it stays as well.
    eventi.push_back(Evento(1000, 0x90, kBasso, 36, 100));  // never ended
    eventi = Con(eventi, {Evento(1100, 0x90, kBasso, 37, 100), Evento(1200, 0x80, kBasso, 37, 0)});
    const TArrayEventi t = Scivolate(eventi);
    EXPECT_EQ(NoteSuonate(t, 3), (Note{{1000, 1100, 36, 100}, {1100, 1200, 37, 100}}));
    EXPECT_EQ(NoteSuonate(t, kBasso), (Note{{1000, -1, 36, 100}, {1100, 1200, 37, 100}}));
}

// ---------------------------------------------------------------------------------------

TArrayEventi Assorbiti(std::vector<TEventoMidi> eventi) {
    // Bass and guitar share one selection, so both are treated alike.
    TArrayEventi t = Traccia(std::move(eventi));
    AssorbiAbbellimentiAccordo(t, Selezione({kBasso, kChitarra}), kMillisecondi, kDivisione);
    return t;
}

TEST(AssorbiAbbellimentiAccordo, GraceGroupsSlidingIntoALongChordGoAndTheChordTakesTheirAttack) {
    struct TCaso {
        const char* nome;
        std::vector<TEventoMidi> eventi;
        Note attese;  // empty: unchanged
    };
    // In the first case 62 and 65 lead to 64 and 67, two semitones each. The chord notes move to
    // 1000, the first grace onset, and take 120, the loudest velocity involved, while their ends
    // stay at 1580 and 1585. The unchanged cases each miss one condition, several by the smallest
    // step: a chord of 249 ms, a grace note of 161 ms, or a start at 1116 when the grace notes end
    // at 1085.
    const std::vector<TCaso> casi = {
        {"two grace notes into a two-note chord",
         Suonate(kChitarra, {{1000, 80, 62, 90}, {1005, 80, 65, 120}, {1080, 500, 64, 80}, {1085, 500, 67, 100}}),
         {{1000, 1580, 64, 120}, {1000, 1585, 67, 120}}},
        {"one grace note into a two-note chord", Suonate(kBasso, {{1000, 80, 63}, {1080, 500, 64}, {1085, 500, 65}}),
         {{1000, 1580, 64, 100}, {1000, 1585, 65, 100}}},
        {"no group of two notes", Suonate(kChitarra, {{1000, 80, 63}, {1080, 500, 64}}), {}},
        {"a chord shorter than 250 ms", Suonate(kChitarra, {{1000, 80, 62}, {1005, 80, 65}, {1080, 249, 64}, {1085, 249, 67}}), {}},
        {"a grace note of 161 ms", Suonate(kChitarra, {{1000, 161, 62}, {1005, 80, 65}, {1161, 500, 64}, {1166, 500, 67}}), {}},
        {"a chord note three semitones away", Suonate(kChitarra, {{1000, 80, 62}, {1005, 80, 65}, {1080, 500, 64}, {1085, 500, 68}}), {}},
        {"a chord 31 ms after the grace notes end", Suonate(kChitarra, {{1000, 80, 62}, {1005, 80, 65}, {1116, 500, 64}, {1121, 500, 67}}), {}},
        {"a chord of four notes", Suonate(kChitarra, {{1000, 80, 62}, {1005, 80, 65}, {1080, 500, 64}, {1082, 500, 63}, {1084, 500, 66}, {1086, 500, 67}}), {}},
        // The chord is 480 ms after the first grace group but 320 ms after the second: the
        // chain is absorbed from there.
        {"a chain longer than 450 ms",
         Suonate(kChitarra, {{1000, 160, 60}, {1005, 160, 63}, {1160, 160, 62, 70}, {1165, 160, 65, 80}, {1320, 160, 60},
                             {1325, 160, 63}, {1480, 500, 62}, {1485, 500, 65}}),
         {{1000, 1160, 60, 100}, {1005, 1165, 63, 100}, {1160, 1980, 62, 100}, {1160, 1985, 65, 100}}},
    };
    for (const TCaso& c : casi) {
        // The channel is taken from the first event, so a case needs at least one event and must
        // keep to a single channel.
        const uint8_t canale = c.eventi.front().Canale;
        // The untouched notes are read through the same helpers, so a case with no expected notes
        // compares like with like.
        const Note prima = NoteSuonate(Traccia(c.eventi), canale);
        EXPECT_EQ(NoteSuonate(Assorbiti(c.eventi), canale), c.attese.empty() ? prima : c.attese) << c.nome;
    }
}

TEST(AssorbiAbbellimentiAccordo, AFastChromaticRunIsNoGraceGroup) {
    // Both halves use the same chord, so the one extra note at 1000 decides between a run and
    // grace notes.
    const TNotaProva accordo[] = {{1240, 500, 66}, {1245, 500, 65}};
    // Five semitone steps 50 ms apart: a run, left alone.
    const auto corsa = Suonate(kChitarra, {{1000, 40, 60}, {1050, 40, 61}, {1100, 40, 62}, {1150, 40, 63}, {1200, 40, 64},
                                           accordo[0], accordo[1]});
    EXPECT_EQ(NoteSuonate(Assorbiti(corsa), kChitarra), NoteSuonate(Traccia(corsa), kChitarra));
    // Four of them are grace notes into the chord.
    const auto quattro = Suonate(kChitarra, {{1050, 40, 61}, {1100, 40, 62}, {1150, 40, 63}, {1200, 40, 64}, accordo[0], accordo[1]});
    // The chord moves to 1050, the first grace note, and keeps its ends: 1240 + 500 = 1740 and
    // 1245 + 500 = 1745.
    EXPECT_EQ(NoteSuonate(Assorbiti(quattro), kChitarra), (Note{{1050, 1740, 66, 100}, {1050, 1745, 65, 100}}));
}

}  // namespace
