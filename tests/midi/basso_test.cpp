#include <gtest/gtest.h>

#include "midi/correttore_tipi.h"
#include "support/note_traccia.h"

namespace {

using namespace note_traccia;
using Note = std::vector<TNotaSuonata>;
using Bend = std::vector<TBendLetto>;

// Division 480 at the default tempo: one second is 960 ticks.
constexpr int32_t kDivisione = 480;
constexpr uint8_t kBasso = 1;

TCanaliPasso Selezione(std::initializer_list<uint8_t> canali) {
    TCanaliPasso s{};
    for (const uint8_t c : canali) s[c] = true;
    return s;
}

TArrayEventi Corretta(std::vector<TEventoMidi> eventi, TCanaliPasso canali = Selezione({kBasso})) {
    TArrayEventi t = Traccia(std::move(eventi));
    BendInNoteBasso(t, canali, TMappaTempo{}, kDivisione);
    return t;
}

TEST(BendInNoteBasso, ThePitchABendHoldsBecomesTheNote) {
    struct TCaso {
        const char* nome;
        std::vector<TEventoMidi> bend;
        int attesa;
        Bend bendDopo;
    };
    const std::vector<TCaso> casi = {
        {"a semitone up for the whole second", {BendDi(0, kBasso, 4096)}, 41, {{0, 0}}},
        {"half a semitone counts for neither", {BendDi(0, kBasso, 2048)}, 40, {{0, 0}}},
        {"a whole tone down", {BendDi(0, kBasso, -8192)}, 38, {{0, 0}}},
        {"a small bend stays as it is", {BendDi(0, kBasso, 100)}, 40, {{0, 100}}},
        {"121 is centred, the pitch stays", {BendDi(0, kBasso, 121)}, 40, {{0, 0}}},
        // 700 ticks on 41 (729 ms) against a note of 1000 ms: 60 % is 600 ms.
        {"held for most of the note", {BendDi(0, kBasso, 4096), BendDi(700, kBasso, 0)}, 41, {{0, 0}, {700, 0}}},
        // 500 ticks (521 ms) is under 60 %.
        {"held for half of it", {BendDi(0, kBasso, 4096), BendDi(500, kBasso, 0)}, 40, {{0, 0}, {500, 0}}},
        // Values changing every 144 ticks (150 ms): no segment reaches 200 ms.
        {"steps of 150 ms never count",
         {BendDi(0, kBasso, 4096), BendDi(144, kBasso, 4000), BendDi(288, kBasso, 4096), BendDi(432, kBasso, 4100),
          BendDi(576, kBasso, 4096), BendDi(720, kBasso, 4050), BendDi(864, kBasso, 4096)},
         40,
         {{0, 0}, {144, 0}, {288, 0}, {432, 0}, {576, 0}, {720, 0}, {864, 0}}},
        // Before a bend the note sits on its own number, which wins the count.
        {"a bend in the note's second half", {BendDi(480, kBasso, 4096)}, 40, {{480, 0}}},
    };
    for (const TCaso& c : casi) {
        std::vector<TEventoMidi> eventi = c.bend;
        Suona(eventi, 0, 960, kBasso, 40, 90);
        const TArrayEventi t = Corretta(eventi);
        EXPECT_EQ(NoteSuonate(t, kBasso), (Note{{0, 960, c.attesa, 90}})) << c.nome;
        EXPECT_EQ(BendCanale(t, kBasso), c.bendDopo) << c.nome;
    }
}

TEST(BendInNoteBasso, EqualPitchOverlapsPairInOrderOfArrival) {
    // Two notes 40, the first from 0 to 960, the second from 480 to 1920, the wheel a semitone
    // up until 700. Paired oldest first, the first note sits on 41 for 729 of its 1000 ms and
    // moves; the second is mostly on 40 and stays.
    std::vector<TEventoMidi> eventi = {BendDi(0, kBasso, 4096), Evento(0, 0x90, kBasso, 40, 90),
                                       Evento(480, 0x90, kBasso, 40, 80), BendDi(700, kBasso, 0),
                                       Evento(960, 0x80, kBasso, 40, 0), Evento(1920, 0x90, kBasso, 40, 0)};
    const TArrayEventi t = Corretta(eventi);
    std::vector<std::array<int, 3>> note;  // tick, kind, number
    for (const TEventoMidi& e : t)
        if (e.Tipo != 0xE0) note.push_back({static_cast<int>(e.Tick), e.Tipo, e.Dato1});
    EXPECT_EQ(note, (std::vector<std::array<int, 3>>{{0, 0x90, 41}, {480, 0x90, 40}, {960, 0x80, 41}, {1920, 0x90, 40}}));
}

TEST(BendInNoteBasso, RangeFollowsTheRegisteredParameterAndNrpnClearsIt) {
    // A bend of 683 is a semitone on range 12 and a sixth of one on range 2.
    const auto rpn = [](std::initializer_list<uint8_t> numeri) {
        std::vector<TEventoMidi> e;
        for (const uint8_t n : numeri) e.push_back(Cc(0, kBasso, n, n == 6 ? 12 : 0));
        return e;
    };
    struct TCaso {
        const char* nome;
        std::vector<TEventoMidi> controlli;
        int attesa;
    };
    const std::vector<TCaso> casi = {
        {"101, 100, 6 = 12", rpn({101, 100, 6}), 41},
        {"99 then 101, 100 select the range again", rpn({99, 101, 100, 6}), 41},
        {"98 after 101 and 100 drops the selection", rpn({101, 100, 98, 6}), 40},
        {"99 after 101 and 100 drops the selection", rpn({101, 100, 99, 6}), 40},
    };
    for (const TCaso& c : casi) {
        std::vector<TEventoMidi> eventi = c.controlli;
        eventi.push_back(BendDi(0, kBasso, 683));
        Suona(eventi, 0, 960, kBasso, 40, 90);
        EXPECT_EQ(NoteSuonate(Corretta(eventi), kBasso)[0].Numero, c.attesa) << c.nome;
    }
}

TEST(BendInNoteBasso, OnlySelectedChannelsAndEndedNotesChange) {
    std::vector<TEventoMidi> eventi = {BendDi(0, kBasso, 4096), BendDi(0, 2, 4096),
                                       Evento(0, 0x90, kBasso, 45, 70)};  // never ended
    Suona(eventi, 0, 960, 2, 40, 90);
    const TArrayEventi t = Corretta(eventi);
    EXPECT_EQ(NoteSuonate(t, kBasso), (Note{{0, -1, 45, 70}}));
    EXPECT_EQ(NoteSuonate(t, 2), (Note{{0, 960, 40, 90}}));
    EXPECT_EQ(BendCanale(t, 2), (Bend{{0, 4096}}));
    EXPECT_EQ(BendCanale(t, kBasso), (Bend{{0, 0}}));
}

TEST(BendInNoteBasso, ATrackWithoutBendsIsOnlySorted) {
    std::vector<TEventoMidi> eventi;
    Suona(eventi, 0, 960, kBasso, 40, 90);
    TArrayEventi t = Traccia(eventi);
    std::swap(t[0], t[1]);
    BendInNoteBasso(t, Selezione({kBasso}), TMappaTempo{}, kDivisione);
    EXPECT_EQ(NoteSuonate(t, kBasso), (Note{{0, 960, 40, 90}}));
}

}  // namespace
