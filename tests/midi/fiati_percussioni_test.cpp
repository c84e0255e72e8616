/*
 * Checks two corrections for wind parts: pitch bends that must return to the centre, and
 * velocities that must come down towards the level of the other channels. Each test writes notes
 * and bends into a plain event list, turns it into a track with Traccia, runs the correction in
 * place and reads back bends or velocities. Channels are chosen through selections with one flag
 * per channel. The velocity tests also depend on the global StatoMidiCorrector, which their
 * fixture resets after each test.
 */
#include "midi/fiati_percussioni.h"

#include <gtest/gtest.h>

#include "midi/stato_midi.h"
#include "support/note_traccia.h"

namespace {

using namespace note_traccia;
using Bend = std::vector<TBendLetto>;

constexpr int32_t kDivisione = 480;  // at the default tempo a tick lasts 1.04 ms

// The empty braces set the whole selection to false first, so channels not listed are off.
// Channels count from 0.
TCanaliPasso Selezione(std::initializer_list<uint8_t> canali) {
    TCanaliPasso s{};
    for (const uint8_t c : canali) s[c] = true;
    return s;
}

TEST(NeutralizzaBendAccordiFiati, BendsUnderStruckChordsAndOnBrassSectionsGoToTheCentre) {
    struct TCaso {
        const char* nome;
        bool ottoni;
        int64_t secondaNota;  // -1: a single note
        int32_t bend;
        int32_t atteso;
    };
    // The two limits are met from both sides. At 480 ticks per 500 ms, 28 ticks are 29.2 ms and
    // still make a chord, while 29 ticks are 30.2 ms and do not. A bend of 250 either way stays
    // and 251 goes to 0. On a brass section the chord is not needed, but the limit of 250 still
    // holds.
    const std::vector<TCaso> casi = {
        {"two notes 10 ms apart", false, 10, 1000, 0},
        {"two notes 29.2 ms apart", false, 28, -1000, 0},
        {"two notes 30.2 ms apart", false, 29, 1000, 1000},
        {"one note", false, -1, 1000, 1000},
        {"250 under a chord stays", false, 10, 250, 250},
        {"-250 under a chord stays", false, 10, -250, -250},
        {"brass section, one note", true, -1, 251, 0},
        {"brass section, 250", true, 10, -250, -250},
    };
    for (const TCaso& c : casi) {
        // The bend at tick 200 falls while the notes, which end at 400, are sounding. A chord that
        // has ended would not count.
        std::vector<TEventoMidi> eventi = {BendDi(200, 4, c.bend)};
        Suona(eventi, 0, 400, 4, 60);
        if (c.secondaNota >= 0) Suona(eventi, c.secondaNota, 400, 4, 64);
        TArrayEventi t = Traccia(eventi);
        NeutralizzaBendAccordiFiati(t, Selezione({4}), c.ottoni ? Selezione({4}) : Selezione({}), TMappaTempo{},
                                    kDivisione);
        EXPECT_EQ(BendCanale(t, 4), (Bend{{200, c.atteso}})) << c.nome;
    }
}

TEST(NeutralizzaBendAccordiFiati, OnlyNotesStillSoundingCount) {
    // The chord has ended by the bend, and a brass bend in silence is centred all the same;
    // channels outside the selection are left alone.
    std::vector<TEventoMidi> eventi = {BendDi(500, 4, 2000), BendDi(500, 5, 2000), BendDi(500, 6, 2000)};
    // Channel 4 has a proper chord that ends at 400, before the bend at 500. Channel 5 has one
    // that sounds until 600 but is not selected. Channel 6 has no notes and is marked as brass.
    // Only the last is centred.
    Suona(eventi, 0, 400, 4, 60);
    Suona(eventi, 5, 400, 4, 64);
    Suona(eventi, 0, 600, 5, 60);
    Suona(eventi, 5, 600, 5, 64);
    TArrayEventi t = Traccia(eventi);
    NeutralizzaBendAccordiFiati(t, Selezione({4, 6}), Selezione({6}), TMappaTempo{}, kDivisione);
    EXPECT_EQ(BendCanale(t, 4), (Bend{{500, 2000}}));
    EXPECT_EQ(BendCanale(t, 5), (Bend{{500, 2000}}));
    EXPECT_EQ(BendCanale(t, 6), (Bend{{500, 0}}));
}

// Notes of one velocity, one quarter note apart from the given tick.
void Note(std::vector<TEventoMidi>& eventi, uint8_t canale, int numero, int64_t da, std::vector<uint8_t> velocita) {
    for (size_t i = 0; i < velocita.size(); ++i) {
        const int64_t tick = da + static_cast<int64_t>(i) * kDivisione;
        // Notes last 100 ticks and start 480 apart, so they never overlap within one call. The
        // number only moves the pitch, within one octave from 60.
        Suona(eventi, tick, tick + 100, canale, static_cast<uint8_t>(60 + numero % 12), velocita[i]);
    }
}

std::vector<uint8_t> Volte(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

// Reads the tracks in order, so a channel spread over several tracks gives one list, grouped by
// track and not sorted by time.
std::vector<int> Velocita(const std::vector<TArrayEventi>& tracce, uint8_t canale) {
    std::vector<int> v;
    for (const TArrayEventi& t : tracce)
        for (const TNotaSuonata& n : NoteSuonate(t, canale)) v.push_back(n.Velocita);
    return v;
}

// The fixture has the same name as the function under test and hides it inside the test bodies,
// which is why the calls there start with "::".
class BilanciaVelocityFiati : public ::testing::Test {
protected:
    // The reference test writes GuidaMutata2 into global state. Without the reset, its last value
    // would reach the tests that run after it.
    void TearDown() override { ReimpostaStatoMidiCorrector(); }
    const TCanaliPasso ance = Selezione({4});
    const TCanaliPasso percussioni = Selezione({11});
};

TEST_F(BilanciaVelocityFiati, ReferenceComesFromTheOtherPlayedChannels) {
    struct TCaso {
        const char* nome;
        std::vector<std::pair<uint8_t, std::vector<uint8_t>>> canali;
        int32_t guida;
        double atteso;
    };
    // The reference is the mean of the channel means, not of all notes: 8 notes at 80 and 10 at 60
    // give (80 + 60) / 2 = 70, where a mean over the 18 notes would give 68.9. A channel counts as
    // mechanical only with at least 20 notes and a spread of at most 3. Otherwise it takes part:
    // (80 + 100) / 2 = 90 with 19 notes, (80 + 101) / 2 = 90.5 with a spread of 4. The result is 0
    // when no channel qualifies.
    const std::vector<TCaso> casi = {
        {"two channels", {{0, Volte(8, 80)}, {1, Volte(10, 60)}}, -1, 70.0},
        {"fewer than 8 notes do not count", {{0, Volte(8, 80)}, {1, Volte(7, 20)}}, -1, 80.0},
        {"winds, chromatic percussion and drums do not count",
         {{0, Volte(8, 80)}, {4, Volte(8, 120)}, {11, Volte(8, 120)}, {9, Volte(8, 127)}}, -1, 80.0},
        {"a muted guide does not count", {{0, Volte(8, 80)}, {3, Volte(8, 40)}}, 3, 80.0},
        {"20 mechanical notes at 100-103 do not count",
         {{0, Volte(8, 80)}, {2, {100, 101, 102, 103, 100, 101, 102, 103, 100, 101, 102, 103, 100, 101, 102, 103, 100, 101,
                                  102, 103}}},
         -1, 80.0},
        {"19 of them do", {{0, Volte(8, 80)}, {2, Volte(19, 100)}}, -1, 90.0},
        {"a spread of 4 does", {{0, Volte(8, 80)}, {2, {99, 103, 99, 103, 99, 103, 99, 103, 99, 103, 99, 103, 99, 103, 99, 103, 99, 103, 99, 103}}}, -1, 90.5},
        {"nothing qualifies", {{4, Volte(8, 120)}}, -1, 0.0},
    };
    for (const TCaso& c : casi) {
        std::vector<TEventoMidi> eventi;
        for (const auto& [canale, v] : c.canali) Note(eventi, canale, canale, 0, v);
        // Set for each case, so that a muted guide does not carry over into the next one. -1
        // stands for no guide.
        StatoMidiCorrector.GuidaMutata2 = c.guida;
        EXPECT_DOUBLE_EQ(VelocityRiferimento({Traccia(eventi)}, ance, percussioni), c.atteso) << c.nome;
    }
}

TEST_F(BilanciaVelocityFiati, LoudWindsComeDownToTheReferenceAndSoftenAfterSyllables) {
    struct TCaso {
        const char* nome;
        uint8_t altri;       // velocity of the 8 notes of channel 0 (0: none)
        uint8_t fiato;       // velocity of the wind's notes
        int attesa;          // a wind note away from the lyrics
        int attesaTesto;     // a wind note a quarter note after a syllable
    };
    // Near a syllable the level is three quarters of the corrected one: 80 gives 60, and 85 gives
    // 63.75, rounded to 64. Bringing 127 down to 60 would take a factor of 0.47, but the reduction
    // stops at 0.7: 88.9, rounded to 89. A wind already below the reference is not raised, yet it
    // is still softened near the lyrics.
    const std::vector<TCaso> casi = {
        {"110 against 80", 80, 110, 80, 60},
        {"127 against a reference of 60 is scaled by 0.7", 40, 127, 89, 67},
        {"no reference: 85", 0, 110, 85, 64},
        {"a quiet wind keeps its level away from the lyrics", 80, 70, 70, 52}  // 52.5, ties to even,
    };
    for (const TCaso& c : casi) {
        std::vector<TEventoMidi> altri;
        if (c.altri > 0) Note(altri, 0, 0, 0, Volte(8, c.altri));
        std::vector<TEventoMidi> fiato;
        Note(fiato, 4, 5, 0, Volte(8, c.fiato));               // ticks 0 .. 7 x 480
        fiato.push_back(Evento(0, 0x90, 4, 70, 0));             // a note-off as note-on stays
        // The syllable is a lyric meta, type 5, in a track of its own: it must affect notes that
        // lie in another track.
        std::vector<TEventoMidi> testo = {Evento(0, 0xFF, 0, 0, 0)};
        testo[0].TipoMeta = 5;
        testo[0].Tick = 5 * kDivisione;  // a quarter note before the note at 6 x 480
        std::vector<TArrayEventi> tracce = {Traccia(altri), Traccia(fiato), Traccia(testo)};
        ::BilanciaVelocityFiati(tracce, ance, percussioni, kDivisione);
        const std::vector<int> v = Velocita(tracce, 4);
        // The checks below index up to 7, so a wrong count must end the test.
        ASSERT_EQ(v.size(), 8u) << c.nome;
        EXPECT_EQ(v[0], c.attesa) << c.nome;
        EXPECT_EQ(v[5], c.attesaTesto) << c.nome;  // the syllable's own tick is near too
        EXPECT_EQ(v[6], c.attesaTesto) << c.nome;
        EXPECT_EQ(v[7], c.attesa) << c.nome;       // two quarter notes after: no longer near
        // The channels that set the reference must come out unchanged.
        if (c.altri > 0) {
            EXPECT_EQ(Velocita(tracce, 0), std::vector<int>(8, c.altri)) << c.nome;
        }
    }
}

TEST_F(BilanciaVelocityFiati, EarlySyllablesAndOtherChannelsAreIgnored) {
    // Winds, percussion, accompaniment and lyrics share a single track, unlike in the test above.
    std::vector<TEventoMidi> eventi;
    Note(eventi, 4, 5, 0, Volte(8, 70));   // quieter than the reference
    Note(eventi, 11, 0, 0, Volte(8, 127));  // chromatic percussion: never scaled
    Note(eventi, 0, 0, 0, Volte(8, 80));
    // Tick 960 is also the onset of the third wind note. If the syllable counted, that note and
    // the next would drop from 70 to 52.
    TEventoMidi sillaba = Evento(2 * kDivisione, 0xFF, 0, 0, 0);  // within the first two beats
    sillaba.TipoMeta = 5;
    eventi.push_back(sillaba);
    std::vector<TArrayEventi> tracce = {Traccia(eventi)};
    ::BilanciaVelocityFiati(tracce, ance, percussioni, kDivisione);
    EXPECT_EQ(Velocita(tracce, 4), std::vector<int>(8, 70));
    EXPECT_EQ(Velocita(tracce, 11), std::vector<int>(8, 127));
}

}  // namespace
