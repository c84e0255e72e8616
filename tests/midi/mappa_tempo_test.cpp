/*
 * These tests pin down how tempo changes turn ticks into time and back. A map holds parallel lists
 * of ticks and microseconds per quarter note: tempo events are added track by track, sorted once,
 * and then queried for a tempo, a length in milliseconds or a table of seconds. Callers choose
 * which payload lengths count, what a tempo of zero means and in which order the divisions are
 * made, so most tests repeat one song under several of these rules. The last test covers a clock
 * that is fed events one at a time instead of using a map.
 */
#include "midi/mappa_tempo.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "support/midi_builder.h"

namespace {

// Splits the value into three bytes, highest first, as a MIDI tempo event stores it: 500000 is hex
// 07A120 and gives 07, A1, 20. The casts drop anything above 24 bits.
TEventoMidi Tempo(int64_t tick, uint32_t microsecondi) {
    return Meta(tick, 0x51, {static_cast<uint8_t>(microsecondi >> 16), static_cast<uint8_t>(microsecondi >> 8),
                             static_cast<uint8_t>(microsecondi)});
}

TEST(MappaTempo, TempoEventsByPayloadRule) {
    struct Caso {
        const char* nome;
        TEventoMidi evento;
        bool almenoTre;
        bool soloTre;
    };
    // The last row keeps a valid tempo payload and changes just the event type, so the type alone
    // must cause the refusal.
    const std::vector<Caso> casi = {
        {"three bytes", Tempo(0, 0x07A120), true, true},
        {"four bytes", Meta(0, 0x51, {0x07, 0xA1, 0x20, 0x00}), true, false},
        {"two bytes", Meta(0, 0x51, {0x07, 0xA1}), false, false},
        {"other meta", Meta(0, 0x58, {0x07, 0xA1, 0x20}), false, false},
        {"not a meta", [] { TEventoMidi e = Tempo(0, 0x07A120); e.Tipo = 0xF0; return e; }(), false, false},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(ETempoAccettato(c.evento, TPayloadTempo::ptAlmenoTre), c.almenoTre) << c.nome;
        EXPECT_EQ(ETempoAccettato(c.evento, TPayloadTempo::ptSoloTre), c.soloTre) << c.nome;
    }
    EXPECT_EQ(Tempo(0, 0x07A120).MicrosecondiQuarto(), 500000);
    // Longer payloads are read by their first three bytes: FF FF FF gives 16777215 and the
    // trailing 12 has no effect.
    EXPECT_EQ(Meta(0, 0x51, {0xFF, 0xFF, 0xFF, 0x12}).MicrosecondiQuarto(), 16777215);
}

TEST(MappaTempo, GathersTracksInOrderAndSortsStably) {
    // A format-1 song: the tempo track, then a later track with its own changes; one tick
    // holds a change of each, and the later track's must win.
    const TArrayEventi prima = {Tempo(960, 400000), Tempo(0, 600000), Meta(480, 0x51, {1, 2, 3, 4})};
    const TArrayEventi seconda = {Tempo(960, 300000), Tempo(480, 0), Meta(100, 0x03, {'A'})};
    for (const TPayloadTempo payload : {TPayloadTempo::ptAlmenoTre, TPayloadTempo::ptSoloTre}) {
        TMappaTempo mappa;
        AggiungiTempi(mappa, prima, payload);
        AggiungiTempi(mappa, seconda, payload);
        // Entries on the same tick must keep the order in which the tracks were added. If the sort
        // swapped the two at 960, the lookup below would find 400000 instead of 300000.
        OrdinaMappaTempo(mappa);
        if (payload == TPayloadTempo::ptAlmenoTre) {
            // The four-byte event at 480 counts under this rule and reads as hex 010203. It comes
            // from the first track, so it stands before the second track's zero.
            EXPECT_EQ(mappa.Tick, (std::vector<int64_t>{0, 480, 480, 960, 960}));
            EXPECT_EQ(mappa.Microsecondi, (std::vector<int32_t>{600000, 0x010203, 0, 400000, 300000}));
        } else {
            EXPECT_EQ(mappa.Tick, (std::vector<int64_t>{0, 480, 960, 960}));
            EXPECT_EQ(mappa.Microsecondi, (std::vector<int32_t>{600000, 0, 400000, 300000}));
        }
        EXPECT_EQ(TempoAlTick(mappa, 960), 300000);
    }
}

TEST(MappaTempo, TempoAtATickTakesTheLastEntryAtOrBeforeIt) {
    // Two entries at tick 960: the later one in track order wins; a zero tempo falls back.
    const TMappaTempo mappa{{480, 960, 960, 2000}, {400000, 300000, 250000, 0}};
    // The field atteso is for TempoAlTick, which replaces a zero by 500000; scritto is for
    // TempoScrittoAlTick, which returns the zero itself. Tick 2000 is where they differ. Ticks
    // before the first entry, negative ones included, give 500000 from both.
    struct Caso { int64_t tick; int32_t atteso; int32_t scritto; };
    for (const Caso c : {Caso{0, 500000, 500000}, Caso{479, 500000, 500000}, Caso{480, 400000, 400000},
                         Caso{959, 400000, 400000}, Caso{960, 250000, 250000}, Caso{1999, 250000, 250000},
                         Caso{2000, 500000, 0}, Caso{-5, 500000, 500000}}) {
        EXPECT_EQ(TempoAlTick(mappa, c.tick), c.atteso) << c.tick;
        EXPECT_EQ(TempoScrittoAlTick(mappa, c.tick), c.scritto) << c.tick;
    }
    EXPECT_EQ(TempoAlTick(TMappaTempo{}, 100), 500000);
}

TEST(MappaTempo, MsTraTickUsesTheTempoAtTheFirstTick) {
    const TMappaTempo mappa{{480}, {250000}};
    EXPECT_DOUBLE_EQ(MsTraTick(mappa, 480, 0, 480), 500.0);
    EXPECT_DOUBLE_EQ(MsTraTick(mappa, 480, 0, 960), 1000.0);  // the later tempo is not used
    EXPECT_DOUBLE_EQ(MsTraTick(mappa, 480, 480, 960), 250.0);
    // The start tick picks the tempo even when the span runs backwards: at 960 it is 250000, so
    // -480 ticks give -250 ms, not the -500 that the tempo at 480's left side would give.
    EXPECT_DOUBLE_EQ(MsTraTick(mappa, 480, 960, 480), -250.0);
    EXPECT_DOUBLE_EQ(MsTraTick(mappa, 96, 0, 1), 500000.0 / 96 / 1000);
}

TEST(MappaTempo, TickDaMsRoundsTiesToEven) {
    const TMappaTempo mappa;  // 500000: one tick of division 480 lasts 1.0416 ms
    EXPECT_EQ(TickDaMs(mappa, 480, 300.0, 0), 288);
    EXPECT_EQ(TickDaMs(mappa, 480, 30.0, 0), 29);     // 28.8
    EXPECT_EQ(TickDaMs(mappa, 1000, 2.5, 0), 5);      // exactly 5
    // With division 100 a tick lasts 5 ms, so 12.5 ms is exactly two and a half ticks. Rounding
    // halves upwards would give 3 here and still pass the next line.
    EXPECT_EQ(TickDaMs(mappa, 100, 12.5, 0), 2);      // 2.5 -> 2
    EXPECT_EQ(TickDaMs(mappa, 100, 17.5, 0), 4);      // 3.5 -> 4
    // The last argument, 10, selects the tempo and is not added to the result: a second at 1000000
    // is 480 ticks, not 490.
    EXPECT_EQ(TickDaMs(TMappaTempo{{0}, {1000000}}, 480, 1000.0, 10), 480);
}

TEST(MappaTempo, SecondsAcrossChangesByRuleForAZeroTempo) {
    // Division 480: 480 ticks at 120 bpm, then 250000 up to 960, then a zero tempo at 960.
    const TMappaTempo mappa{{480, 480, 960}, {1000000, 250000, 0}};
    struct Caso {
        const char* nome;
        TTempoNullo nullo;
        int64_t tick;
        double secondi;
    };
    const std::vector<Caso> casi = {
        {"before any change", TTempoNullo::tnScritto, 240, 0.25},
        {"at the first change", TTempoNullo::tnScritto, 480, 0.5},
        {"the last of one tick counts", TTempoNullo::tnScritto, 720, 0.625},
        {"at the zero tempo", TTempoNullo::tnScritto, 960, 0.75},
        {"zero as written stops time", TTempoNullo::tnScritto, 1920, 0.75},
        {"zero keeps the tempo before", TTempoNullo::tnPrecedente, 1920, 1.25},
        {"zero counts as 500000", TTempoNullo::tnPredefinito, 1920, 1.75},
        {"zero is not there", TTempoNullo::tnIgnorato, 1920, 1.25},
        {"before tick 0", TTempoNullo::tnScritto, -480, -0.5},
    };
    for (const Caso& c : casi)
        for (const TOrdineDivisioni ordine : {TOrdineDivisioni::odDivisionePoiMilione,
                                              TOrdineDivisioni::odMilionePoiDivisione, TOrdineDivisioni::odProdotto}) {
            const TSecondiTempo tempi = SecondiTempo(mappa, 480, c.nullo, ordine);
            // This comparison allows a few units in the last place, so the same expected value
            // serves all three orders; their exact bits are compared in a later test.
            EXPECT_DOUBLE_EQ(SecondiAlTick(tempi, c.tick), c.secondi) << c.nome;
        }
    EXPECT_DOUBLE_EQ(SecondiAlTick(SecondiTempo({}, 96, TTempoNullo::tnScritto, TOrdineDivisioni::odProdotto), 96), 0.5);
}

// With the top bit set, the high byte is a negative frame rate and the low byte the ticks per
// frame: E728 is 25 x 40 = 1000. A high byte of E3, which is -29, stands for 29.97 frames. With
// the top bit clear the division counts ticks per quarter note, and the result is 0.
TEST(MappaTempo, TimeCodeDivisionCountsTicksPerSecond) {
    struct Caso { uint16_t divisione; double tickAlSecondo; };
    for (const Caso c : {Caso{480, 0.0}, Caso{0x7FFF, 0.0}, Caso{0xE728, 1000.0}, Caso{0xE250, 2400.0},
                         Caso{0xE350, 29.97 * 80}, Caso{0xE804, 96.0}})
        EXPECT_DOUBLE_EQ(TickAlSecondoSmpte(c.divisione), c.tickAlSecondo) << c.divisione;
    // A time code ignores the tempo events.
    TSecondiTempo tempi = SecondiTempo({{0}, {250000}}, 480, TTempoNullo::tnScritto, TOrdineDivisioni::odProdotto);
    // Setting the rate after the table is built switches it to time code: 2500 ticks at 1000 a
    // second are 2.5 s, where the tempo of 250000 would give about 1.3 s.
    tempi.TickAlSecondo = TickAlSecondoSmpte(0xE728);
    EXPECT_DOUBLE_EQ(SecondiAlTick(tempi, 2500), 2.5);
}

// Each order of divisions gives, bit for bit, the running sum a pass would make walking the
// entries one by one in that order.
TEST(MappaTempo, SecondsAreTheWalkOfTheChosenOrder) {
    TMappaTempo mappa;
    // The offsets make the spacing uneven (0, 42, 79, 111) but keep the ticks ascending, so the
    // map needs no sort. The tempos lie between 300000 and 699999.
    for (int i = 0; i < 200; ++i) {
        mappa.Tick.push_back(i * 37 + (i % 3 == 0 ? 0 : 5));
        mappa.Microsecondi.push_back(300000 + i * 7919 % 400000);
    }
    // Repeats the last tick with another tempo, so the walk must cross a segment of zero length
    // and go on with the second value. That tick is 7368, inside the range walked below.
    mappa.Tick.push_back(mappa.Tick.back());
    mappa.Microsecondi.push_back(123457);
    // Seconds taken by one segment. Each floating-point division rounds, so the orders can differ
    // in the last bits although they are equal on paper. The odSingola order also rounds the
    // product and the divisor to float before dividing.
    const auto tratto = [](TOrdineDivisioni ordine, int64_t ticks, double tempo) {
        const double d = 192;
        switch (ordine) {
            case TOrdineDivisioni::odDivisionePoiMilione: return static_cast<double>(ticks) * tempo / d / 1'000'000.0;
            case TOrdineDivisioni::odMilionePoiDivisione: return static_cast<double>(ticks) * tempo / 1'000'000.0 / d;
            case TOrdineDivisioni::odSingola:
                return static_cast<double>(static_cast<float>(static_cast<double>(ticks) * tempo) /
                                           static_cast<float>(d * 1'000'000.0));
            case TOrdineDivisioni::odProdotto: break;
        }
        return static_cast<double>(ticks) * tempo / (d * 1'000'000.0);
    };
    for (const TOrdineDivisioni ordine : {TOrdineDivisioni::odDivisionePoiMilione, TOrdineDivisioni::odMilionePoiDivisione,
                                          TOrdineDivisioni::odProdotto, TOrdineDivisioni::odSingola}) {
        const TSecondiTempo tempi = SecondiTempo(mappa, 192, TTempoNullo::tnScritto, ordine);
        for (int64_t tick = 0; tick < 8000; tick += 3) {
            double secondi = 0;
            double tempo = 500000;
            int64_t inizio = 0;
            // Stops at entries on the tick itself, since a change there affects just the time
            // after it.
            for (size_t k = 0; k < mappa.Tick.size() && mappa.Tick[k] < tick; ++k) {
                // An entry on the same tick as the segment's start adds no time and just replaces
                // the tempo. This is also how the entry at tick 0 takes over from the default
                // 500000.
                if (mappa.Tick[k] > inizio) {
                    secondi += tratto(ordine, mappa.Tick[k] - inizio, tempo);
                    inizio = mappa.Tick[k];
                }
                tempo = mappa.Microsecondi[k];
            }
            secondi += tratto(ordine, tick - inizio, tempo);
            // Compares the doubles exactly, with no tolerance, because the point is the same bits.
            // The first mismatch ends the test rather than repeating for every later tick.
            ASSERT_EQ(SecondiAlTick(tempi, tick), secondi) << tick;
        }
    }
}

TEST(MappaTempo, TickAtASecondRoundsToEvenAndStaysWithinTheLimit) {
    // Both entries share tick 480, so 1000000 holds from there: 1.5 s is 480 ticks for the first
    // half second plus 480 for the remaining whole one.
    const TMappaTempo mappa{{480, 480}, {250000, 1000000}};
    const auto tick = [](const TMappaTempo& m, int32_t divisione, double secondi, int64_t limite) {
        return TickAiSecondi(SecondiTempo(m, divisione, TTempoNullo::tnScritto, TOrdineDivisioni::odMilionePoiDivisione),
                             secondi, limite);
    };
    struct Caso {
        const char* nome;
        TMappaTempo mappa;
        int32_t divisione;
        double secondi;
        int64_t limite;
        int64_t atteso;
    };
    constexpr int64_t kSenzaLimite = std::numeric_limits<int64_t>::max();
    // For the ties, division 128 at 500000 makes a tick 1/256 s, so 5/512 s is exactly 2.5 ticks
    // with no binary rounding error. A time of 1e300 s needs more ticks than an int64 can hold, so
    // the limit has to apply before the conversion. Under a written tempo of zero no tick ever
    // reaches one second, and the limit is the answer.
    const std::vector<Caso> casi = {
        // 480 ticks at 120 bpm (0.5 s), then one tick every 1/480 s.
        {"first segment", mappa, 480, 0.25, 10000, 240},
        {"time of a change", mappa, 480, 0.5, 10000, 480},
        {"after the changes", mappa, 480, 1.5, 10000, 960},
        {"2.5 ticks: to even", {}, 128, 5 / 512.0, 10000, 2},
        {"3.5 ticks: to even", {}, 128, 7 / 512.0, 10000, 4},
        {"beyond the limit", mappa, 480, 100, 700, 700},
        {"far beyond the limit", {}, 96, 1e300, 700, 700},
        {"a tempo of 0 never ends", {{0}, {0}}, 96, 1, 700, 700},
        {"changes at tick 0", {{0, 0, 960}, {250000, 1000000, 500000}}, 480, 0.75, 10000, 360},
        {"no limit", mappa, 480, 2.5, kSenzaLimite, 1440},
        {"before the start", {}, 480, -0.5, kSenzaLimite, -480},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(tick(c.mappa, c.divisione, c.secondi, c.limite), c.atteso) << c.nome;
        // The walk that stops at the segment gives what the table gives.
        EXPECT_EQ(TickAiSecondi(c.mappa, c.divisione, TTempoNullo::tnScritto, TOrdineDivisioni::odMilionePoiDivisione,
                                c.secondi, c.limite),
                  c.atteso)
            << c.nome;
    }
}

TEST(MappaTempo, TickAtASecondInvertsTheSeconds) {
    TMappaTempo mappa;
    // The ticks rise strictly and no tempo is zero, so each tick has its own time and the
    // inversion has a single answer.
    for (int i = 0; i < 50; ++i) {
        mappa.Tick.push_back(i * 96 + (i % 4) * 7);
        mappa.Microsecondi.push_back(200000 + i * 12347 % 700000);
    }
    const TSecondiTempo tempi = SecondiTempo(mappa, 96, TTempoNullo::tnScritto, TOrdineDivisioni::odProdotto);
    for (int64_t t = 0; t < 6000; t += 5) {
        // The extra nanosecond moves the time slightly past the tick. The shortest tick here lasts
        // about 2 ms, so rounding to the nearest one still returns t.
        const double secondi = SecondiAlTick(tempi, t) + 1e-9;
        EXPECT_EQ(TickAiSecondi(tempi, secondi), t) << t;
        EXPECT_EQ(TickAiSecondi(mappa, 96, TTempoNullo::tnScritto, TOrdineDivisioni::odProdotto, secondi), t) << t;
    }
}

}  // namespace

TEST(OrologioTempo, TimesEachEventBeforeItsOwnTempoTakesEffect) {
    TEventoMidi nota;
    // Returns a copy of the event, so each place in the list keeps its own tick although one
    // variable is reused.
    const auto a = [&](int64_t tick) { nota.Tick = tick; return nota; };
    // 1,000,000 from tick 0, a zero tempo at 480, a four-byte tempo at 720, 250000 at 960.
    const TArrayEventi eventi = {Tempo(0, 1000000), a(240),         Tempo(480, 0), a(720),
                                 Meta(720, 0x51, {0x03, 0xD0, 0x90, 0x00}),       a(960),
                                 Tempo(960, 250000), a(1440)};
    struct Caso {
        const char* nome;
        TTempoNullo nullo;
        TPayloadTempo payload;
        std::vector<double> secondi;  // of the events above
    };
    // In the last row the four-byte event at 720 counts as 250000. Tick 720 is at 1.5 s because
    // the zero kept 1000000; the next 240 ticks add 0.125 s and the final 480 add 0.25 s, giving
    // 1.875. The other rows skip that event and differ in how they treat the zero at 480.
    const std::vector<Caso> casi = {
        {"zero stops time", TTempoNullo::tnScritto, TPayloadTempo::ptSoloTre, {0, 0.5, 1, 1, 1, 1, 1, 1.25}},
        {"zero is 500000", TTempoNullo::tnPredefinito, TPayloadTempo::ptSoloTre, {0, 0.5, 1, 1.25, 1.25, 1.5, 1.5, 1.75}},
        {"zero keeps the tempo", TTempoNullo::tnPrecedente, TPayloadTempo::ptSoloTre, {0, 0.5, 1, 1.5, 1.5, 2, 2, 2.25}},
        {"four bytes count", TTempoNullo::tnPrecedente, TPayloadTempo::ptAlmenoTre, {0, 0.5, 1, 1.5, 1.5, 1.625, 1.625, 1.875}},
    };
    for (const Caso& c : casi) {
        // The clock carries its position and tempo from one call to the next, so each case starts
        // a new one, sets its rules first and feeds the events in tick order.
        TOrologioTempo orologio;
        orologio.Nullo = c.nullo;
        orologio.Payload = c.payload;
        for (size_t i = 0; i < eventi.size(); ++i)
            EXPECT_DOUBLE_EQ(AvanzaOrologio(orologio, eventi[i]), c.secondi[i]) << c.nome << " " << i;
    }
}
