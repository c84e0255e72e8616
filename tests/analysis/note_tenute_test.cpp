#include "analysis/note_tenute.h"

#include <gtest/gtest.h>

#include "support/canzone_prova.h"
#include "support/file_temp.h"

namespace {

using namespace canzone_prova;

// Held times follow the tempo map across a change, in any track; a note left open is held to
// the song's last tick.
TEST(NoteTenute, HeldTimesFollowTheTempoMap) {
    CartellaTest dir;
    TArrayEventi tempi = {Tempo(0, 500000), Tempo(960, 1000000)};
    TArrayEventi note;
    AggiungiNota(note, 0, 480, 0, 60, 100);
    AggiungiNota(note, 480, 960, 1, 62, 90);
    note.push_back(Nota(0, 9, 36, 120));
    note.push_back(Nota(1920, 2, 70, 0));  // a note-on at velocity 0 starts nothing
    const std::string midi = ScriviCanzone(dir.file("tempi.mid"), {tempi, note});
    TNoteTenuteCanali tenute;
    ASSERT_TRUE(LeggiNoteTenute(midi, tenute));
    ASSERT_EQ(tenute[0].size(), 1u);
    EXPECT_EQ(tenute[0][0].Tasto, 60);
    EXPECT_EQ(tenute[0][0].Velocita, 100);
    EXPECT_DOUBLE_EQ(tenute[0][0].Secondi, 0.5);
    ASSERT_EQ(tenute[1].size(), 1u);
    EXPECT_DOUBLE_EQ(tenute[1][0].Secondi, 0.5 + 1.0);
    ASSERT_EQ(tenute[9].size(), 1u);
    EXPECT_DOUBLE_EQ(tenute[9][0].Secondi, 1.0 + 2.0);
    EXPECT_TRUE(tenute[2].empty());

    EXPECT_FALSE(LeggiNoteTenute(dir.file("manca.mid"), tenute));
    for (const auto& canale : tenute) EXPECT_TRUE(canale.empty());
}

}  // namespace
