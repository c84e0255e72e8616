#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "midi/correttore_tipi.h"
#include "support/corsa_correttore.h"
#include "support/note_traccia.h"

namespace {

using namespace note_traccia;
using corsa_correttore::Corsa;
using corsa_correttore::Programma;

// Channel 0 is a pad; 120 bpm and 480 per quarter, so 960 ticks are one second.
TArrayEventi Riarticolata(std::vector<TEventoMidi> eventi) {
    eventi.push_back(Programma(0, 89));
    TCorsaCorrettore c = Corsa({eventi});
    TCanaliPasso canali{};
    canali[0] = true;
    RiarticolaBendPad(c.Tracce[0], canali, c.MappaTempo, c.Divisione);
    return c.Tracce[0];
}

TEST(PadBend, BendVicinoAlCentroNonToccato) {
    std::vector<TEventoMidi> e;
    Suona(e, 0, 800, 0, 60);
    e.push_back(BendDi(100, 0, 100));
    const TArrayEventi t = Riarticolata(e);
    EXPECT_EQ(NoteSuonate(t, 0), (std::vector<TNotaSuonata>{{0, 800, 60, 100}}));
    EXPECT_EQ(BendCanale(t, 0), (std::vector<TBendLetto>{{100, 100}}));
}

TEST(PadBend, NotaPiegataDiventaDueNote) {
    std::vector<TEventoMidi> e;
    Suona(e, 0, 800, 0, 60);
    e.push_back(BendDi(400, 0, 8191));  // two semitones up halfway, 417 ms per part
    const TArrayEventi t = Riarticolata(e);
    EXPECT_EQ(NoteSuonate(t, 0), (std::vector<TNotaSuonata>{{0, 400, 60, 100}, {400, 800, 62, 100}}));
    EXPECT_EQ(BendCanale(t, 0), (std::vector<TBendLetto>{{400, 0}}));
}

TEST(PadBend, RangeDaRpn) {
    std::vector<TEventoMidi> e{Cc(0, 0, 101, 0), Cc(0, 0, 100, 0), Cc(0, 0, 6, 12)};
    Suona(e, 10, 400, 0, 60);
    e.push_back(BendDi(10, 0, 4096));  // half the wheel on a range of 12: six semitones
    EXPECT_EQ(NoteSuonate(Riarticolata(e), 0), (std::vector<TNotaSuonata>{{10, 400, 66, 100}}));
}

TEST(PadBend, GlissatoSenzaSostaResta) {
    std::vector<TEventoMidi> e;
    Suona(e, 0, 400, 0, 60);
    for (int k = 0; k < 10; ++k) e.push_back(BendDi(40 * k, 0, 400 * k));
    const TArrayEventi t = Riarticolata(e);
    EXPECT_EQ(NoteSuonate(t, 0), (std::vector<TNotaSuonata>{{0, 400, 60, 100}}));
    for (const TBendLetto& b : BendCanale(t, 0)) EXPECT_EQ(b.Valore, 0) << b;
}

TEST(PadBend, GradinoLungoConVibrato) {
    std::vector<TEventoMidi> e;
    Suona(e, 0, 960, 0, 60);
    e.push_back(BendDi(2000, 0, 4096));  // bends the channel, after the note
    const std::vector<TBendLetto> b = BendCanale(Riarticolata(e), 0);
    // Every 14 ticks (15 ms) from a third of the step on, then the centre at its end.
    ASSERT_EQ(b.size(), 47u);
    for (size_t k = 0; k < 45; ++k) EXPECT_EQ(b[k].Tick, 320 + 14 * static_cast<int64_t>(k));
    EXPECT_EQ(b[0].Valore, 0);
    int32_t ampiezza = 0;
    for (size_t k = 0; k < 45; ++k) ampiezza = std::max(ampiezza, std::abs(b[k].Valore));
    EXPECT_GT(ampiezza, 400);  // 12 cents on a range of 2 are 492, the depth wobble is 25 %
    EXPECT_LE(ampiezza, 615);
    EXPECT_EQ(b[45], (TBendLetto{960, 0}));
    EXPECT_EQ(b[46], (TBendLetto{2000, 0}));
}

TEST(PadBend, SottoUnAccordoNienteVibrato) {
    std::vector<TEventoMidi> e;
    Suona(e, 0, 960, 0, 60);
    Suona(e, 0, 960, 0, 64);
    e.push_back(BendDi(2000, 0, 4096));
    EXPECT_EQ(BendCanale(Riarticolata(e), 0), (std::vector<TBendLetto>{{2000, 0}}));
}

TEST(PadBend, NoteRipetuteInOrdineDiArrivo) {
    // The first note-off ends the first note (0..200): both notes lie on the bend and move to
    // 62. A note without note-off is left alone.
    const std::vector<TEventoMidi> e{Evento(0, 0x90, 0, 60, 100), Evento(100, 0x90, 0, 60, 100),
                                     Evento(200, 0x80, 0, 60, 0),  Evento(300, 0x80, 0, 60, 0),
                                     Evento(400, 0x90, 0, 64, 100), BendDi(0, 0, 8191)};
    std::vector<int> altezze;
    for (const TEventoMidi& ev : Riarticolata(e))
        if (ev.Tipo == 0x80 || ev.Tipo == 0x90) altezze.push_back(ev.Dato1);
    EXPECT_EQ(altezze, (std::vector<int>{62, 62, 62, 62, 64}));
}

TEST(PadBend, CanaleNonSelezionatoSoloOrdinato) {
    std::vector<TEventoMidi> e;
    Suona(e, 0, 800, 1, 60);
    e.push_back(BendDi(400, 1, 8191));
    const TArrayEventi t = Riarticolata(e);
    EXPECT_EQ(BendCanale(t, 1), (std::vector<TBendLetto>{{400, 8191}}));
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end(), [](const TEventoMidi& a, const TEventoMidi& b) {
        return a.Tick != b.Tick ? a.Tick < b.Tick : a.Ordine < b.Ordine;
    }));
}

}  // namespace
