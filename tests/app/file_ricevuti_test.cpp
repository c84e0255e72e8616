/*
 * Checks which paths are taken as MIDI input: the final extension is compared without regard to
 * case, and the path must name an existing file rather than a folder. The pick from a list follows
 * list order and yields nullopt when nothing qualifies.
 */
#include "app/file_ricevuti.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/file_temp.h"

namespace {

TEST(FileRicevuti, OnlyExistingMidiAndKarFiles) {
    CartellaTest dir;
    for (const char* nome : {"a.mid", "b.MIDI", "c.Kar", "d.txt", "e.mid.txt"}) std::ofstream(dir.file(nome)) << "x";
    // The folder's MIDI name shows that the extension alone is not enough.
    std::filesystem::create_directories(dir.file("cartella.mid"));
    EXPECT_TRUE(EMidi(dir.file("a.mid")));
    EXPECT_TRUE(EMidi(dir.file("b.MIDI")));
    EXPECT_TRUE(EMidi(dir.file("c.Kar")));
    EXPECT_FALSE(EMidi(dir.file("d.txt")));
    EXPECT_FALSE(EMidi(dir.file("e.mid.txt")));
    EXPECT_FALSE(EMidi(dir.file("manca.mid")));
    EXPECT_FALSE(EMidi(dir.file("cartella.mid")));
    EXPECT_FALSE(EMidi(""));

    EXPECT_EQ(PrimoMidiAccettato({dir.file("d.txt"), dir.file("c.Kar"), dir.file("a.mid")}), dir.file("c.Kar"));
    EXPECT_EQ(PrimoMidiAccettato({dir.file("d.txt")}), std::nullopt);
    EXPECT_EQ(PrimoMidiAccettato({}), std::nullopt);
}

}  // namespace
