// The guitar pitch-bend passes: whole gestures judged in place, then ramps, silence, chords
// and left-over bends against the notes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/correttore_tipi.h"
#include "midi/tempo_bend.h"
#include "support/midi_builder.h"
#include "support/midi_eventi.h"

namespace {

using midi_eventi::Controllo;
using midi_eventi::NotaOff;

constexpr int32_t kDivisione = 480;  // 500000 us a beat: one tick lasts 1.0417 ms
// Default-built and handed to the two passes that take a tempo map. The tick distances in the
// tables below convert at 1.0417 ms a tick: 288 ticks are exactly 300 ms, 289 are 301 ms and 384
// are 400 ms.
const TMappaTempo kMappa;

// A bend of an offset from the centre (-8192..8191).
TEventoMidi BendV(int64_t tick, int32_t valore, uint8_t canale = 0) {
    TEventoMidi e = midi_eventi::Bend(tick, canale, 0, 0);
    // Overwrites the two zero data bytes given to the builder with the absolute value, offset plus
    // centre: -8192 becomes 0 and 8191 becomes 16383, the two ends of the 14-bit range. An offset
    // outside those limits would not fit.
    ScriviValoreBend(e, valore + kCentroBend);
    return e;
}

TCanaliPasso Solo(int canale) {
    // The empty braces start every channel as false, so a pass given this set may touch the one
    // channel switched on below and no other.
    TCanaliPasso c{};
    c[canale] = true;
    return c;
}

// Collects the offsets in list order, over all channels and without their ticks, so a test that
// mixes channels must know which bend comes first in its list.
std::vector<int32_t> ValoriBend(const TArrayEventi& t) {
    std::vector<int32_t> v;
    for (const TEventoMidi& e : t)
        if (EBend(e)) v.push_back(ValoreBend(e));
    return v;
}

TArrayEventi ConRange(int semitoni, TArrayEventi dopo) {
    // Controllers 101 and 100 at zero select the bend range parameter, and the data entry on
    // controller 6 then sets it in semitones. The selectors have to come first, or the data entry
    // has nothing to act on. All three sit on channel 0 at tick 0.
    TArrayEventi t = {Controllo(0, 0, 101, 0), Controllo(0, 0, 100, 0),
                      Controllo(0, 0, 6, static_cast<uint8_t>(semitoni))};
    t.insert(t.end(), dopo.begin(), dopo.end());
    return t;
}

// Cents are offset / 8192 * range * 100, so 7000 is 170.9 cents on range 2 and 1025.4 on range 12.
// A gesture whose peak goes beyond 350 cents is centred as a whole, its smaller bends included,
// while a peak of exactly 350 is left alone.
TEST(BendChitarra, ExcessiveGesturesGoBackToTheCentre) {
    struct Caso {
        const char* nome;
        int range;
        std::vector<int32_t> bend;
        std::vector<int32_t> atteso;
    };
    // The limit sits between 7168 and 7169 on range 4: 7168 * 400 / 8192 is exactly 350 cents,
    // 7169 gives 350.05. In the case with each sign on its own, -7000 is centred, but 200 is 29
    // cents on range 12 and stays. The last case has no closing bend, so the end of the list must
    // close the gesture: 3000 on range 12 is 439 cents.
    const std::vector<Caso> casi = {
        {"170 cents on range 2 stays", 2, {3000, 7000, 0}, {3000, 7000, 0}},
        {"about 1025 cents on range 12", 12, {3000, 7000, 0}, {0, 0, 0}},
        {"exactly 350 cents stays", 4, {7168, 0}, {7168, 0}},
        {"just beyond 350 cents", 4, {7169, 0}, {0, 0}},
        {"each sign is its own gesture", 12, {-7000, 200, 90}, {0, 200, 90}},
        {"a change of sign splits the gesture", 4, {7169, -300, 0}, {0, -300, 0}},
        {"within +-100 is no gesture", 127, {100, -100}, {100, -100}},
        {"a gesture at the end of the track", 12, {3000}, {0}},
    };
    for (const Caso& c : casi) {
        TArrayEventi bend;
        // Bends start at tick 10, after the range messages at tick 0, and follow each other every
        // 10 ticks.
        for (size_t i = 0; i < c.bend.size(); ++i) bend.push_back(BendV(10 + static_cast<int64_t>(i) * 10, c.bend[i]));
        TArrayEventi t = ConRange(c.range, bend);
        RimuoviBendEccessiviChitarra(t, Solo(0));
        EXPECT_EQ(ValoriBend(t), c.atteso) << c.nome;
    }
}

// With no range message a channel counts as range 2. The opening 7000 would be 171 cents there and
// would stay; at 12, the range known when the bend returns to 0, it is 1025 cents and is centred.
TEST(BendChitarra, RangeInForceWhenTheGestureEnds) {
    // The range message comes in the middle of the gesture: the gesture is judged on it.
    TArrayEventi t = {BendV(0, 7000), Controllo(5, 0, 101, 0), Controllo(5, 0, 100, 0), Controllo(5, 0, 6, 12),
                      BendV(10, 0)};
    RimuoviBendEccessiviChitarra(t, Solo(0));
    EXPECT_EQ(ValoriBend(t), (std::vector<int32_t>{0, 0}));
    // Data entry 0 is ignored and another channel's range does not count.
    TArrayEventi u = {Controllo(0, 0, 101, 0), Controllo(0, 0, 100, 0), Controllo(0, 0, 6, 0),
                      Controllo(0, 1, 101, 0), Controllo(0, 1, 100, 0), Controllo(0, 1, 6, 12), BendV(10, 7000)};
    // Channel 0 is still judged on range 2, which leaves 7000 at 171 cents. Had the 12 of channel
    // 1 been applied to it, the bend would have been centred.
    RimuoviBendEccessiviChitarra(u, Solo(0));
    EXPECT_EQ(ValoriBend(u), (std::vector<int32_t>{7000}));
}

// Both channels carry the same 7000 at the same tick. Channel 0, on range 12, loses it to the
// first pass; channel 1 must come through all three passes with its value intact, which is why the
// expected list is 7000 and then 0.
TEST(BendChitarra, OnlySelectedChannelsChange) {
    TArrayEventi t = ConRange(12, {BendV(10, 7000, 1), BendV(10, 7000, 0)});
    t.push_back(Controllo(0, 1, 101, 0));
    RimuoviBendEccessiviChitarra(t, Solo(0));
    RimuoviMicroBendChitarra(t, Solo(0));
    AllineaBendSemitonoChitarra(t, Solo(0), 40);
    EXPECT_EQ(ValoriBend(t), (std::vector<int32_t>{7000, 0}));
}

// The limit is a peak of 25 cents, centred when reached and kept when passed: 1024 on range 2 is
// exactly 25, 1025 is 25.02. On range 12 it falls between 170 (24.9) and 171 (25.05).
TEST(BendChitarra, MicroBendsGoBackToTheCentre) {
    struct Caso {
        const char* nome;
        int range;
        std::vector<int32_t> bend;
        std::vector<int32_t> atteso;
    };
    // Runs are cut differently from the gestures of the first pass. A change of sign does not
    // split them, so 500 (12 cents) survives next to -1030 (25.1 cents), and the band of +-100
    // does not end them either: 90 and 60 are centred together. Only an exact zero separates, so
    // in the fourth case 500 is judged apart from 1030 and goes.
    const std::vector<Caso> casi = {
        {"a quarter semitone on range 2", 2, {500, 1024, 0}, {0, 0, 0}},
        {"just above", 2, {500, 1025, 0}, {500, 1025, 0}},
        {"both signs are one run", 2, {500, -1030, 0}, {500, -1030, 0}},
        {"exact zero splits runs", 2, {500, 0, 1030}, {0, 0, 1030}},
        {"a peak of 90 is centred on range 12", 12, {90, 60}, {0, 0}},
        {"range 12 keeps 171", 12, {171, 0}, {171, 0}},
        {"range 12 centres 170", 12, {170, 0}, {0, 0}},
    };
    for (const Caso& c : casi) {
        TArrayEventi bend;
        for (size_t i = 0; i < c.bend.size(); ++i) bend.push_back(BendV(10 + static_cast<int64_t>(i) * 10, c.bend[i]));
        TArrayEventi t = ConRange(c.range, bend);
        RimuoviMicroBendChitarra(t, Solo(0));
        EXPECT_EQ(ValoriBend(t), c.atteso) << c.nome;
    }
}

// Gestures on range 2, with the tail TickDaUnita(40) of division 480.
TEST(BendChitarra, HeldBendsLandOnASemitone) {
    struct Caso {
        const char* nome;
        std::vector<std::pair<int64_t, int32_t>> bend;
        std::vector<int32_t> atteso;
    };
    // The hold is measured to the next bend: 30 ticks are too few, while the lone 7000 gets the
    // tail of 40 ticks and passes. For the dips, scaling alone would turn 5000 into 5851, which is
    // 2341 under the peak of 8192; the expected 7256 is 936 under it, two fifths of that depth.
    // Downwards nothing is clamped, because -8192 is a valid offset.
    const std::vector<Caso> casi = {
        // 170.9 cents held 90 ticks: scaled by 200 / 170.8984375, the peak clamped to 16383.
        {"snap to 200 cents", {{0, 3500}, {10, 7000}, {60, 7000}, {100, 0}}, {4096, 8191, 8191, 0}},
        {"downwards", {{0, -3500}, {10, -7000}, {60, -7000}, {100, 0}}, {-4096, -8192, -8192, 0}},
        {"held too briefly", {{0, 7000}, {30, 0}}, {7000, 0}},
        {"the tail counts at the end of the track", {{0, 7000}}, {8191}},
        {"too far from a semitone (140 cents)", {{0, 5734}, {100, 0}}, {5734, 0}},
        {"below 65 cents", {{0, 2600}, {100, 0}}, {2600, 0}},
        // Dips inside the held bend are made shallower (five reversals, dips to 5000).
        {"flattened dips",
         {{0, 7000}, {10, 5000}, {20, 7000}, {30, 5000}, {40, 7000}, {50, 5000}, {60, 7000}, {70, 0}},
         {8191, 7256, 8191, 7256, 8191, 7256, 8191, 0}},
        // 97.7 cents wobbling twice down to a quarter of the peak: halved.
        {"wobble halved", {{0, 4000}, {10, 1000}, {20, 4000}, {30, 1000}, {40, 0}}, {2000, 500, 2000, 500, 0}},
        {"wobble of 39 cents stays", {{0, 1600}, {10, 400}, {20, 1600}, {30, 400}, {40, 0}}, {1600, 400, 1600, 400, 0}},
    };
    for (const Caso& c : casi) {
        TArrayEventi t;
        for (const auto& [tick, v] : c.bend) t.push_back(BendV(tick, v));
        // No range message is in these lists, so the pass works on the default of 2 semitones. It
        // runs alone here, without the two passes that the later tests put before it.
        AllineaBendSemitonoChitarra(t, Solo(0), 40);
        EXPECT_EQ(ValoriBend(t), c.atteso) << c.nome;
    }
}

// On range 12 the peak of 7000 is 1025 cents, held from tick 20 to 150 and 25 cents from a whole
// semitone. That is closer than the 29 cents from which the table above still snaps, so the
// aligning pass could take it for a good bend. Running the excessive pass first centres it, and
// the later passes must leave the zeros alone.
TEST(BendChitarra, WideGestureIsCentredBeforeItCouldBeAligned) {
    TArrayEventi t = ConRange(12, {BendV(10, 3500), BendV(20, 7000), BendV(100, 7000), BendV(150, 0)});
    RimuoviBendEccessiviChitarra(t, Solo(0));
    RimuoviMicroBendChitarra(t, Solo(0));
    AllineaBendSemitonoChitarra(t, Solo(0), 40);
    EXPECT_EQ(ValoriBend(t), (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST(BendChitarra, FirstThreePassesKeepTheEventsAndTheirOrder) {
    // The list is deliberately not in tick order, with a note-off at 5 after a bend at 30: a pass
    // that sorted would show up in the tick comparison.
    TArrayEventi t = {Nota(0, 0, 60, 100, 5), BendV(0, 7000), Controllo(0, 0, 1, 40), BendV(30, 0), NotaOff(5, 0, 60)};
    const TArrayEventi prima = t;
    RimuoviBendEccessiviChitarra(t, Solo(0));
    RimuoviMicroBendChitarra(t, Solo(0));
    AllineaBendSemitonoChitarra(t, Solo(0), 40);
    // A fatal check, because the loop indexes both lists with the same counter. Bend values are
    // not compared, as these passes are allowed to change them.
    ASSERT_EQ(t.size(), prima.size());
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].Tick, prima[i].Tick);
        EXPECT_EQ(t[i].Tipo, prima[i].Tipo);
        EXPECT_EQ(t[i].Ordine, prima[i].Ordine);
    }
}

// ---- RiordinaBendChitarra ---------------------------------------------------------------

std::vector<std::string> DopoRiordina(TArrayEventi t, TCanaliPasso canali = Solo(0)) {
    // Numbers the events by list position, so that those sharing a tick have a defined order when
    // the pass sorts. The list is taken by value and the caller's copy keeps its own numbers.
    for (size_t i = 0; i < t.size(); ++i) t[i].Ordine = static_cast<int32_t>(i);
    RiordinaBendChitarra(t, canali, kMappa, kDivisione);
    return Descrivi(t);
}

// Expected lists are written in their final order and described as they stand, without
// renumbering.
std::vector<std::string> Attesi(const TArrayEventi& t) { return Descrivi(t); }

TEST(BendChitarra, ModulationAndSustainAreTamed) {
    // Modulation falls to 35 percent, 100 giving 35 and 127 giving 44 (from 44.45), and the
    // sustain pedal is forced to 0. Volume passes unchanged, and so does the pedal of channel 1,
    // which is not selected.
    const auto uscita = DopoRiordina({Controllo(0, 0, 1, 100), Controllo(1, 0, 1, 127), Controllo(2, 0, 64, 127),
                                      Controllo(3, 0, 7, 100), Controllo(4, 1, 64, 127)});
    EXPECT_EQ(uscita, Attesi({Controllo(0, 0, 1, 35), Controllo(1, 0, 1, 44), Controllo(2, 0, 64, 0),
                              Controllo(3, 0, 7, 100), Controllo(4, 1, 64, 127)}));
}

TEST(BendChitarra, RampIntoANoteBecomesAJumpAtTheNote) {
    // A note sounds throughout so that nothing happens in silence.
    const TEventoMidi tenuta = Nota(0, 0, 50, 90);
    const TEventoMidi fine = NotaOff(2000, 0, 50);
    struct Caso {
        const char* nome;
        TArrayEventi ingresso;
        TArrayEventi atteso;
    };
    // A ramp needs at least two bends after a centred one, a last value above 1000 and a start no
    // more than 300 ms before the note. From 112 to 400 is 288 ticks, exactly 300 ms, and moves;
    // from 111 it is 301 ms and stays. When it moves, its bends go and the last value is written
    // at the note's tick, ahead of the note-on, so the note starts already bent.
    const std::vector<Caso> casi = {
        {"ramp of two bends 146 ms before the note",
         {tenuta, BendV(100, 0), BendV(200, 2000), BendV(300, 4000), Nota(340, 0, 62, 100), fine},
         {tenuta, BendV(100, 0), BendV(340, 4000), Nota(340, 0, 62, 100), fine}},
        {"a single bend is no ramp",
         {tenuta, BendV(100, 0), BendV(300, 4000), Nota(340, 0, 62, 100), fine},
         {tenuta, BendV(100, 0), BendV(300, 4000), Nota(340, 0, 62, 100), fine}},
        {"ramp starting exactly 300 ms before",
         {tenuta, BendV(100, 0), BendV(112, 2000), BendV(300, 4000), Nota(400, 0, 62, 100), fine},
         {tenuta, BendV(100, 0), BendV(400, 4000), Nota(400, 0, 62, 100), fine}},
        {"ramp starting 301 ms before",
         {tenuta, BendV(100, 0), BendV(111, 2000), BendV(300, 4000), Nota(400, 0, 62, 100), fine},
         {tenuta, BendV(100, 0), BendV(111, 2000), BendV(300, 4000), Nota(400, 0, 62, 100), fine}},
        {"last bend not above 1000",
         {tenuta, BendV(100, 0), BendV(200, 800), BendV(300, 1000), Nota(340, 0, 62, 100), fine},
         {tenuta, BendV(100, 0), BendV(200, 800), BendV(300, 1000), Nota(340, 0, 62, 100), fine}},
        {"no centre before the ramp",
         {tenuta, BendV(200, 2000), BendV(300, 4000), Nota(340, 0, 62, 100), fine},
         {tenuta, BendV(200, 2000), BendV(300, 4000), Nota(340, 0, 62, 100), fine}},
        {"a ramp moves once",
         {tenuta, BendV(100, 0), BendV(200, 2000), BendV(300, 4000), Nota(340, 0, 62, 100), NotaOff(350, 0, 62),
          Nota(360, 0, 64, 100), fine},
         {tenuta, BendV(100, 0), BendV(340, 4000), Nota(340, 0, 62, 100), NotaOff(350, 0, 62), Nota(360, 0, 64, 100),
          fine}},
    };
    for (const Caso& c : casi) EXPECT_EQ(DopoRiordina(c.ingresso), Attesi(c.atteso)) << c.nome;
}

// After the note-off at 100 nothing sounds, so the bend at 200 falls in silence.
TEST(BendChitarra, WheelMovedInSilenceGoesToTheNextNote) {
    const TArrayEventi prima = {Nota(0, 0, 60, 100), NotaOff(100, 0, 60), BendV(200, 3000)};
    // A note follows: the bend reappears at it, just before the note-on.
    TArrayEventi conNota = prima;
    conNota.push_back(Nota(400, 0, 62, 100));
    EXPECT_EQ(DopoRiordina(conNota),
              Attesi({Nota(0, 0, 60, 100), NotaOff(100, 0, 60), BendV(400, 3000), Nota(400, 0, 62, 100)}));
    // Only the latest of several silent movements is carried.
    TArrayEventi due = prima;
    // The later movement is also the smaller one, which shows that time and not size decides what
    // is carried to 400.
    due.push_back(BendV(300, -500));
    due.push_back(Nota(400, 0, 62, 100));
    EXPECT_EQ(DopoRiordina(due),
              Attesi({Nota(0, 0, 60, 100), NotaOff(100, 0, 60), BendV(400, -500), Nota(400, 0, 62, 100)}));
    // No note follows and nothing else was added: the bend stays where it was.
    EXPECT_EQ(DopoRiordina(prima), Attesi(prima));
}

TEST(BendChitarra, BendUnderAStrummedChordIsCentred) {
    // Returns the bends left after the pass with one or two notes sounding under a bend at tick
    // 100. The two note-ons count as a chord when less than about 30 ms apart: 28 ticks do, 29 do
    // not.
    const auto conAccordo = [](int64_t secondaNota, int sounding) {
        TArrayEventi t = {Nota(0, 0, 60, 100)};
        if (sounding > 1) t.push_back(Nota(secondaNota, 0, 64, 100));
        t.push_back(BendV(100, -3000));
        t.push_back(NotaOff(500, 0, 60));
        // Present even when the second note was never added; this unmatched note-off must not
        // disturb the count of sounding notes.
        t.push_back(NotaOff(500, 0, 64));
        TArrayEventi uscita = t;
        for (size_t i = 0; i < uscita.size(); ++i) uscita[i].Ordine = static_cast<int32_t>(i);
        RiordinaBendChitarra(uscita, Solo(0), kMappa, kDivisione);
        return ValoriBend(uscita);
    };
    EXPECT_EQ(conAccordo(10, 2), (std::vector<int32_t>{0}));      // 10 ticks: 10.4 ms
    EXPECT_EQ(conAccordo(28, 2), (std::vector<int32_t>{0}));      // 29.2 ms
    EXPECT_EQ(conAccordo(29, 2), (std::vector<int32_t>{-3000}));  // 30.2 ms: an arpeggio
    EXPECT_EQ(conAccordo(10, 1), (std::vector<int32_t>{-3000}));  // one note sounding
}

// Channel 9 is the drum channel of General MIDI. It is selected here along with the others, and it
// holds a modulation and a silent bend that the pass would change elsewhere, yet the events must
// come out untouched.
TEST(BendChitarra, ChannelNineIsNeverReordered) {
    TArrayEventi t = {Controllo(0, 9, 1, 100), Nota(0, 9, 60, 100), NotaOff(100, 9, 60), BendV(200, 3000, 9),
                      Nota(400, 9, 62, 100)};
    TCanaliPasso tutti;
    tutti.fill(true);
    EXPECT_EQ(DopoRiordina(t, tutti), Attesi(t));
}

// ---- RilasciaBendResiduiChitarra --------------------------------------------------------

std::vector<std::string> DopoRilascio(TArrayEventi t) {
    // Same numbering as for the reordering pass: a new centre bend must land between a note-off
    // and a note-on of the same tick.
    for (size_t i = 0; i < t.size(); ++i) t[i].Ordine = static_cast<int32_t>(i);
    RilasciaBendResiduiChitarra(t, Solo(0), kMappa, kDivisione);
    return Descrivi(t);
}

// A bend above 1000 still held when a chord or a legato note begins is removed with its whole
// stretch, and a centre bend is put at that note's tick just before the note-on. The bend that
// ends the stretch stays where it was.
TEST(BendChitarra, BendHeldIntoAChordIsCutAtTheChord) {
    struct Caso {
        const char* nome;
        TArrayEventi ingresso;
        TArrayEventi atteso;
    };
    const TEventoMidi prima = Nota(0, 0, 60, 100);
    // Both time limits are 300 ms, or 288 ticks, around the note at 480. A bend from 200 begins
    // 280 ticks before and is cut; one from 150 begins 330 before and is kept. A release at 560 is
    // in time, one at 770 comes 290 ticks after and is too late. The case with neither chord nor
    // legato has its note-off listed after a later bend: the pass returns it in tick order even
    // though no bend changes.
    const std::vector<Caso> casi = {
        {"chord struck while the bend holds",
         {prima, BendV(100, 0), BendV(200, 3000), NotaOff(480, 0, 60), Nota(480, 0, 64, 100), Nota(485, 0, 67, 100),
          BendV(560, 0)},
         {prima, BendV(100, 0), NotaOff(480, 0, 60), BendV(480, 0), Nota(480, 0, 64, 100), Nota(485, 0, 67, 100),
          BendV(560, 0)}},
        {"the held stretch goes from its first bend",
         {prima, BendV(250, 2000), BendV(300, 3000), NotaOff(480, 0, 60), Nota(480, 0, 64, 100),
          Nota(485, 0, 67, 100), BendV(500, 2500), BendV(560, 100)},
         {prima, NotaOff(480, 0, 60), BendV(480, 0), Nota(480, 0, 64, 100), Nota(485, 0, 67, 100), BendV(560, 100)}},
        {"a legato note after a gap under 400 ms",
         {prima, BendV(200, 3000), NotaOff(300, 0, 60), Nota(480, 0, 64, 100), BendV(560, 0)},
         {prima, NotaOff(300, 0, 60), BendV(480, 0), Nota(480, 0, 64, 100), BendV(560, 0)}},
        {"a bend risen just after the note-on",
         {prima, BendV(100, 0), NotaOff(400, 0, 60), Nota(480, 0, 64, 100), BendV(490, 3000), BendV(560, 0)},
         {prima, BendV(100, 0), NotaOff(400, 0, 60), BendV(480, 0), Nota(480, 0, 64, 100), BendV(560, 0)}},
        {"neither chord nor legato keeps every bend",
         {prima, BendV(200, 3000), NotaOff(100, 0, 60), Nota(600, 0, 64, 100), BendV(650, 0)},
         {prima, NotaOff(100, 0, 60), BendV(200, 3000), Nota(600, 0, 64, 100), BendV(650, 0)}},
        {"released more than 300 ms after the note",
         {prima, BendV(200, 3000), NotaOff(480, 0, 60), Nota(480, 0, 64, 100), BendV(770, 0)},
         {prima, BendV(200, 3000), NotaOff(480, 0, 60), Nota(480, 0, 64, 100), BendV(770, 0)}},
        {"held since more than 300 ms before the note",
         {prima, BendV(150, 3000), NotaOff(480, 0, 60), Nota(480, 0, 64, 100), BendV(560, 0)},
         {prima, BendV(150, 3000), NotaOff(480, 0, 60), Nota(480, 0, 64, 100), BendV(560, 0)}},
        {"a bend not above 1000",
         {prima, BendV(200, 1000), NotaOff(480, 0, 60), Nota(480, 0, 64, 100), BendV(560, 0)},
         {prima, BendV(200, 1000), NotaOff(480, 0, 60), Nota(480, 0, 64, 100), BendV(560, 0)}},
    };
    for (const Caso& c : casi) EXPECT_EQ(DopoRilascio(c.ingresso), Attesi(c.atteso)) << c.nome;
}

}  // namespace
