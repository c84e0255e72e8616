#include <gtest/gtest.h>

#include "midi/correttore_tipi.h"
#include "support/note_traccia.h"

namespace {

using namespace note_traccia;
using Note = std::vector<TNotaSuonata>;

constexpr uint8_t kChitarra = 2;

TCanaliPasso Selezione(std::initializer_list<uint8_t> canali) {
    TCanaliPasso s{};
    for (const uint8_t c : canali) s[c] = true;
    return s;
}

std::vector<int> Numeri(const TArrayEventi& t, uint8_t canale) {
    std::vector<int> numeri;
    for (const TNotaSuonata& n : NoteSuonate(t, canale)) numeri.push_back(n.Numero);
    return numeri;
}

// ---------------------------------------------------------------------------------------
// Re-struck notes of a distorted guitar. Division 480: gaps up to 40 ticks, 3 ticks always,
// first notes shorter than 60 ticks.

TArrayEventi Uniti(std::vector<TEventoMidi> eventi) {
    TArrayEventi t = Traccia(std::move(eventi));
    TMarcheEventi marche(t.size(), false);
    UnisciRibattutiChitarraDistorta(t, Selezione({kChitarra}), marche, 40, 3, 60);
    RicostruisciTraccia(t, marche, {});
    return t;
}

TEST(UnisciRibattutiChitarraDistorta, SamePitchNotesThatTouchBecomeOne) {
    struct TCaso {
        const char* nome;
        int64_t fine;    // of the first note, which starts at 0
        int64_t inizio;  // of the second note, which ends at 1500
        bool unite;
    };
    const std::vector<TCaso> casi = {
        {"gap 3", 480, 483, true},        {"gap 4", 480, 484, false},    {"gap 0", 480, 480, true},
        {"short first note", 59, 69, true}, {"first note of 60", 60, 70, false}, {"gap 40", 10, 50, true},
        {"gap 41", 10, 51, false},        {"overlap", 10, 5, false},
    };
    for (const TCaso& c : casi) {
        std::vector<TEventoMidi> eventi;
        Suona(eventi, 0, c.fine, kChitarra, 64);
        Suona(eventi, c.inizio, 1500, kChitarra, 64);
        const Note attese = c.unite ? Note{{0, 1500, 64, 100}} : NoteSuonate(Traccia(eventi), kChitarra);
        EXPECT_EQ(NoteSuonate(Uniti(eventi), kChitarra), attese) << c.nome;
    }
}

TEST(UnisciRibattutiChitarraDistorta, ANoteHeldOnABendIsJoinedAcrossALongerGap) {
    // The wheel at +2000 at the end of the first note and the start of the second.
    std::vector<TEventoMidi> eventi = {BendDi(500, kChitarra, 2000)};
    Suona(eventi, 0, 960, kChitarra, 64);
    Suona(eventi, 965, 1500, kChitarra, 64);
    EXPECT_EQ(NoteSuonate(Uniti(eventi), kChitarra), (Note{{0, 1500, 64, 100}}));

    // Centred before the second note: nothing holds it together.
    eventi.push_back(BendDi(962, kChitarra, 0));
    EXPECT_EQ(NoteSuonate(Uniti(eventi), kChitarra), (Note{{0, 960, 64, 100}, {965, 1500, 64, 100}}));
}

TEST(UnisciRibattutiChitarraDistorta, ChainsOtherPitchesAndOtherChannels) {
    std::vector<TEventoMidi> eventi;
    Suona(eventi, 0, 100, kChitarra, 64);
    Suona(eventi, 102, 200, kChitarra, 64);
    Suona(eventi, 201, 300, kChitarra, 64);
    Suona(eventi, 300, 400, kChitarra, 65);  // another pitch right after
    Suona(eventi, 0, 100, 3, 64);            // not selected
    Suona(eventi, 101, 200, 3, 64);
    const TArrayEventi t = Uniti(eventi);
    EXPECT_EQ(NoteSuonate(t, kChitarra), (Note{{0, 300, 64, 100}, {300, 400, 65, 100}}));
    EXPECT_EQ(NoteSuonate(t, 3).size(), 2u);
}

// A part that strikes its notes again and again on a steady pulse keeps every attack, however
// closely the notes touch; a re-strike off the pulse is still one held note.
TEST(UnisciRibattutiChitarraDistorta, RepeatedStrikesOnAPulseStayARhythm) {
    struct TCaso {
        const char* nome;
        std::vector<uint8_t> riff;  // sixteenths of 120 ticks, each touching the next
        int64_t ribattuta;          // onset of one more strike of the last pitch, 0 for none
        size_t note;                // notes left
    };
    const std::vector<TCaso> casi = {
        {"one pitch chugged", std::vector<uint8_t>(16, 40), 0, 16},
        {"a riff with repeated pitches", {40, 40, 40, 43, 40, 40, 45, 45, 40, 40, 40, 43, 47, 47, 45, 43}, 0, 16},
        {"a held note re-struck after the riff", {40, 43, 45, 47, 45, 43, 40, 43, 45, 47, 45, 43}, 1500, 12},
    };
    for (const TCaso& c : casi) {
        std::vector<TEventoMidi> eventi;
        for (size_t i = 0; i < c.riff.size(); ++i) {
            const int64_t inizio = static_cast<int64_t>(i) * 120;
            const bool tenuta = c.ribattuta > 0 && i + 1 == c.riff.size();
            Suona(eventi, inizio, tenuta ? c.ribattuta : inizio + 120, kChitarra, c.riff[i]);
        }
        if (c.ribattuta > 0) Suona(eventi, c.ribattuta, c.ribattuta + 900, kChitarra, c.riff.back());
        EXPECT_EQ(NoteSuonate(Uniti(eventi), kChitarra).size(), c.note) << c.nome;
    }
}

TEST(UnisciRibattutiChitarraDistorta, MarkedEventsAreSkippedAndShortMarksDoNothing) {
    std::vector<TEventoMidi> eventi;
    Suona(eventi, 0, 100, kChitarra, 64);
    Suona(eventi, 101, 200, kChitarra, 64);
    const TArrayEventi t = Traccia(eventi);
    TMarcheEventi corte(t.size() - 1, false);
    UnisciRibattutiChitarraDistorta(t, Selezione({kChitarra}), corte, 40, 3, 60);
    EXPECT_EQ(corte, TMarcheEventi(t.size() - 1, false));
    // The first note-off is already marked (another pass removes it): only one note is left
    // to pair, so nothing joins.
    TMarcheEventi marche(t.size(), false);
    marche[1] = true;
    UnisciRibattutiChitarraDistorta(t, Selezione({kChitarra}), marche, 40, 3, 60);
    EXPECT_EQ(marche, (TMarcheEventi{false, true, false, false}));
}

// ---------------------------------------------------------------------------------------
// Chord thirds. Division 480: chord notes within 30 ticks, evidence within 480 ticks.

struct TTerze {
    std::vector<TArrayEventi> tracce;
    TArrayEventi& chitarra() { return tracce[0]; }
    void Corre(TCanaliPasso canali = Selezione({kChitarra})) {
        CorreggiTerzeAccordiChitarra(chitarra(), canali, 30, 480, tracce);
    }
};

std::vector<TEventoMidi> Accordo(int64_t tick, uint8_t canale, std::initializer_list<uint8_t> numeri) {
    std::vector<TEventoMidi> eventi;
    int64_t scarto = 0;
    for (const uint8_t n : numeri) Suona(eventi, tick + scarto++, tick + 400, canale, n);
    return eventi;
}

std::vector<TEventoMidi> Piu(std::vector<TEventoMidi> a, const std::vector<TEventoMidi>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<TEventoMidi> UnaNota(int64_t tick, uint8_t canale, uint8_t numero) {
    std::vector<TEventoMidi> e;
    Suona(e, tick, tick + 100, canale, numero);
    return e;
}

TEST(CorreggiTerzeAccordiChitarra, ASuspendedFourthTakesTheThirdTheOthersPlay) {
    const auto sus = Accordo(0, kChitarra, {60, 65, 67});
    std::vector<TEventoMidi> venti;
    for (int i = 0; i < 20; ++i) venti = Piu(venti, UnaNota(i * 10, 5, 64));  // a flat channel
    struct TCaso {
        const char* nome;
        std::vector<TEventoMidi> stessa;  // more events of the guitar's track
        std::vector<TEventoMidi> altra;   // a second track
        std::vector<int> attesi;
    };
    const std::vector<TCaso> casi = {
        {"major third in the same track", UnaNota(100, 1, 64), {}, {60, 64, 67}},
        {"major third in another track", {}, UnaNota(100, 1, 64), {60, 63, 67}},
        {"minor third in another track", {}, UnaNota(100, 1, 63), {60, 63, 67}},
        {"both thirds in the same track", Piu(UnaNota(100, 1, 64), UnaNota(200, 1, 63)), {}, {60, 63, 67}},
        {"the guitar's own third counts for the major test", UnaNota(300, kChitarra, 64), UnaNota(100, 1, 64),
         {60, 64, 67, 64}},
        {"evidence a quarter note away", UnaNota(480, 1, 64), {}, {60, 64, 67}},
        {"evidence just beyond", UnaNota(481, 1, 64), {}, {60, 65, 67}},
        {"no third anywhere", UnaNota(100, 1, 62), {}, {60, 65, 67}},
        {"the drum channel proves nothing", UnaNota(100, 9, 64), {}, {60, 65, 67}},
        {"a flat channel proves nothing", {}, venti, {60, 65, 67}},
    };
    for (const TCaso& c : casi) {
        TTerze t{{Traccia(Piu(sus, c.stessa)), Traccia(c.altra)}};
        t.Corre();
        EXPECT_EQ(Numeri(t.chitarra(), kChitarra), c.attesi) << c.nome;
    }
}

TEST(CorreggiTerzeAccordiChitarra, OnlyRootFourthFifthTriadsChange) {
    struct TCaso {
        const char* nome;
        std::vector<TEventoMidi> accordo;
        std::vector<int> attesi;
    };
    const std::vector<TCaso> casi = {
        {"four pitch classes", Accordo(0, kChitarra, {60, 64, 65, 67}), {60, 64, 65, 67}},
        {"a doubled fourth moves twice", Accordo(0, kChitarra, {53, 60, 65, 67}), {52, 60, 64, 67}},
        {"root found from the fifth up", Accordo(0, kChitarra, {55, 60, 62}), {55, 59, 62}},
        {"spread wider than the chord window", Piu(Accordo(0, kChitarra, {60, 65}), UnaNota(31, kChitarra, 67)),
         {60, 65, 67}},
        // The fourth is note 0: no third exists below it, the chord stays.
        {"a fourth at the bottom of the range", Accordo(0, kChitarra, {0, 2, 7}), {0, 2, 7}},
    };
    for (const TCaso& c : casi) {
        // 64 and 59 are the major thirds of C and G, 11 that of G at the bottom.
        TTerze t{{Traccia(Piu(Piu(Piu(c.accordo, UnaNota(100, 1, 64)), UnaNota(100, 1, 59)), UnaNota(100, 1, 11)))}};
        t.Corre();
        EXPECT_EQ(Numeri(t.chitarra(), kChitarra), c.attesi) << c.nome;
    }
}

TEST(CorreggiTerzeAccordiChitarra, NoteOffsFollowTheirNotesAndCorrectedChordsProveThirds) {
    // Channel 3 plays a minor third after its chord: that proves the third for the guitar on
    // channel 2, and the corrected chord of channel 2 in turn proves it for channel 3.
    TTerze t{{Traccia(Piu(Piu(Accordo(0, kChitarra, {60, 65, 67}), Accordo(0, 3, {60, 65, 67})), UnaNota(300, 3, 63)))}};
    // A later 65 of the guitar keeps its own note-off.
    t.chitarra() = Traccia(Piu(t.chitarra(), UnaNota(1000, kChitarra, 65)));
    t.Corre(Selezione({kChitarra, 3}));
    EXPECT_EQ(NoteSuonate(t.chitarra(), kChitarra),
              (Note{{0, 400, 60, 100}, {1, 400, 63, 100}, {2, 400, 67, 100}, {1000, 1100, 65, 100}}));
    EXPECT_EQ(Numeri(t.chitarra(), 3), (std::vector<int>{60, 63, 67, 63}));
}

TEST(CorreggiTerzeAccordiChitarra, WithoutTheRunsTracksTheTrackAloneIsEvidence) {
    TArrayEventi t = Traccia(Piu(Accordo(0, kChitarra, {60, 65, 67}), UnaNota(100, 1, 64)));
    CorreggiTerzeAccordiChitarra(t, Selezione({kChitarra}), 30, 480, {});
    EXPECT_EQ(Numeri(t, kChitarra), (std::vector<int>{60, 64, 67}));
}

// ---------------------------------------------------------------------------------------
// Fast figures. Division 2000 at 2,000,000 us per quarter note: a tick lasts 1 ms, the
// half-beat grid is 1000 ticks and its tolerance 50 ticks.

const TMappaTempo kMillisecondi{{0}, {2000000}};
constexpr int32_t kDivisioneMs = 2000;

std::vector<TEventoMidi> Figura(uint8_t canale, int64_t da, int64_t passo, std::initializer_list<uint8_t> numeri,
                                int64_t durata = 90) {
    std::vector<TEventoMidi> eventi;
    int64_t tick = da;
    for (const uint8_t n : numeri) {
        Suona(eventi, tick, tick + durata, canale, n);
        tick += passo;
    }
    return eventi;
}

TArrayEventi Diradata(std::vector<TEventoMidi> eventi, TCanaliPasso canali = Selezione({kChitarra})) {
    TArrayEventi t = Traccia(std::move(eventi));
    DiradaFigureVelociChitarre(t, canali, kMillisecondi, kDivisioneMs);
    return t;
}

TEST(DiradaFigureVelociChitarre, ATrillKeepsItsFirstNoteAndSoftensTheCloseOnes) {
    const auto trillo = Figura(kChitarra, 1100, 100, {64, 65, 64, 65, 64});
    // Kept: the 1st, the 4th at full velocity (300 ms after the 1st) and the 5th at 60 %,
    // each tied 15 ms into the next.
    const Note diradate = {{1100, 1415, 64, 100}, {1400, 1515, 65, 100}, {1500, 1590, 64, 60}};
    EXPECT_EQ(NoteSuonate(Diradata(trillo), kChitarra), diradate);

    struct TCaso {
        const char* nome;
        uint8_t canale;
        int64_t da;
        Note attese;
    };
    const std::vector<TCaso> casi = {
        {"a higher guitar trills 150 ms later", 3, 1250, {{1100, 1190, 64, 100}}},
        {"a higher guitar trills 150 ms earlier", 3, 950, {{1100, 1190, 64, 100}}},
        {"151 ms later", 3, 1251, diradate},
        {"a lower guitar", 1, 1100, diradate},
    };
    for (const TCaso& c : casi) {
        std::vector<TEventoMidi> eventi = trillo;
        for (const TEventoMidi& e : Figura(c.canale, c.da, 100, {64, 65, 64, 65, 64})) eventi.push_back(e);
        EXPECT_EQ(NoteSuonate(Diradata(eventi, Selezione({1, kChitarra, 3})), kChitarra), c.attese) << c.nome;
    }
}

TEST(DiradaFigureVelociChitarre, OnTheGridAndLeapsKeepTheirVelocity) {
    // The 4th note on the half beat (1000), the 5th a leap of 3: neither is softened.
    EXPECT_EQ(NoteSuonate(Diradata(Figura(kChitarra, 700, 100, {64, 65, 64, 65, 68})), kChitarra),
              (Note{{700, 1015, 64, 100}, {1000, 1115, 65, 100}, {1100, 1190, 68, 100}}));
    // Velocity 40 x 6 div 10 is 24: it goes no lower than 28.
    std::vector<TEventoMidi> piano = Figura(kChitarra, 100, 100, {64, 65, 64, 65, 64});
    for (TEventoMidi& e : piano)
        if (e.Tipo == 0x90) e.Dato2 = 40;
    EXPECT_EQ(NoteSuonate(Diradata(piano), kChitarra).back(), (TNotaSuonata{500, 590, 64, 28}));
}

TEST(DiradaFigureVelociChitarre, RunsKeepEveryThirdNoteUnlessChromaticAndFast) {
    struct TCaso {
        const char* nome;
        std::vector<TEventoMidi> figura;
        Note attese;
    };
    const std::vector<TCaso> casi = {
        {"a descending run 150 ms apart", Figura(kChitarra, 100, 150, {72, 71, 69, 67, 65, 64, 62}),
         {{100, 565, 72, 100}, {550, 1015, 67, 100}, {1000, 1090, 62, 100}}},
        {"a chromatic run 60 ms apart stays whole", Figura(kChitarra, 100, 60, {60, 61, 62, 63, 64}, 50),
         {{100, 175, 60, 100}, {160, 235, 61, 100}, {220, 295, 62, 100}, {280, 355, 63, 100}, {340, 390, 64, 100}}},
        {"chromatic but 71 ms apart", Figura(kChitarra, 100, 71, {60, 61, 62, 63, 64}, 50),
         {{100, 328, 60, 100}, {313, 399, 63, 100}, {384, 434, 64, 100}}},
        {"four notes are no run", Figura(kChitarra, 100, 150, {72, 71, 69, 67}),
         {{100, 265, 72, 100}, {250, 415, 71, 100}, {400, 565, 69, 100}, {550, 640, 67, 100}}},
        {"too slow for a figure", Figura(kChitarra, 100, 221, {72, 71, 69, 67, 65}),
         {{100, 190, 72, 100}, {321, 411, 71, 100}, {542, 632, 69, 100}, {763, 853, 67, 100}, {984, 1074, 65, 100}}},
    };
    for (const TCaso& c : casi) EXPECT_EQ(NoteSuonate(Diradata(c.figura), kChitarra), c.attese) << c.nome;
}

TEST(DiradaFigureVelociChitarre, ChordsBreakFiguresAndSamePitchesTieOneTickShort) {
    // A two-note group in the middle: two stretches of two single notes, no figure.
    std::vector<TEventoMidi> eventi = Figura(kChitarra, 100, 100, {64, 65, 64, 65, 64});
    Suona(eventi, 305, 390, kChitarra, 70);
    const Note intatte = NoteSuonate(Traccia(eventi), kChitarra);
    EXPECT_EQ(NoteSuonate(Diradata(eventi), kChitarra), intatte);
    // Repeated pitches: a figure, not a trill, tied to one tick before the next onset.
    EXPECT_EQ(NoteSuonate(Diradata(Figura(kChitarra, 100, 100, {64, 64, 64})), kChitarra),
              (Note{{100, 199, 64, 100}, {200, 299, 64, 100}, {300, 390, 64, 100}}));
}

}  // namespace
