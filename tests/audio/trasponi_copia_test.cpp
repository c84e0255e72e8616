/*
 * Writes small MIDI files into a temporary folder, runs TrasponiCopia on them and reads the result
 * back as "channel:note" strings. One track is first shifted an octave down on one of its two
 * channels; then requests that cannot be met must return false and leave no output file.
 */
#include "audio/trasponi_copia.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "midi/traccia_midi.h"
#include "support/file_temp.h"
#include "support/traccia_grezza.h"

namespace {

// Note-offs (0x80) and key pressure (0xA0) are listed with the note-ons: all three name a key in
// Dato1, and one that failed to move would no longer match its note.
std::vector<std::string> NoteOn(const std::string& midi) {
    uint16_t divisione = 0;
    TArrayEventi eventi;
    EXPECT_TRUE(LeggiTutteTracceMidi(midi, divisione, eventi));
    std::vector<std::string> note;
    for (const TEventoMidi& e : eventi) {
        if (e.Tipo == 0x90 || e.Tipo == 0x80 || e.Tipo == 0xA0) note.push_back(std::to_string(e.Canale) + ":" + std::to_string(e.Dato1));
    }
    return note;
}

TEST(TrasponiCopia, MovesOnlyTheChannelsNotesAndRefusesWhatItCannotShift) {
    CartellaTest dir;
    const TEventoGrezzo pressione{240, {0xA2, 60, 40}};  // key pressure follows its key
    // Key 120 serves both halves of the test: 120 - 12 = 108 is a valid key, while 120 + 8 = 128
    // is one too high.
    const Bytes corpo = CorpoTracciaGrezzo({NotaOn(0, 2, 60, 100), NotaOn(0, 5, 60, 100), pressione, NotaOff(480, 2, 60),
                                            NotaOff(480, 5, 60), NotaOn(480, 2, 120, 90), NotaOff(960, 2, 120)});
    ScriviFile(dir.file("a.mid"), FileMidi(1, 1, 480, {ChunkTraccia(corpo)}));
    ASSERT_TRUE(TrasponiCopia(dir.file("a.mid"), dir.file("giu.mid"), 2, -12));
    EXPECT_EQ(NoteOn(dir.file("giu.mid")),
              (std::vector<std::string>{"2:48", "5:60", "2:48", "2:48", "5:60", "2:108", "2:108"}));

    struct Caso {
        const char* nome;
        Bytes file;
        int32_t semitoni;
    };
    const std::vector<Caso> rifiuti = {
        {"a note above 127", FileMidi(1, 1, 480, {ChunkTraccia(corpo)}), 8},
        {"format 2", FileMidi(2, 1, 480, {ChunkTraccia(corpo)}), 1},
        {"a time-code division", FileMidi(1, 1, 0xE728, {ChunkTraccia(corpo)}), 1},
    };
    for (const Caso& caso : rifiuti) {
        SCOPED_TRACE(caso.nome);
        ScriviFile(dir.file("b.mid"), caso.file);
        EXPECT_FALSE(TrasponiCopia(dir.file("b.mid"), dir.file("c.mid"), 2, caso.semitoni));
        EXPECT_FALSE(std::filesystem::exists(dir.file("c.mid")));
    }
    EXPECT_FALSE(TrasponiCopia(dir.file("manca.mid"), dir.file("c.mid"), 2, 1));
}

}  // namespace
