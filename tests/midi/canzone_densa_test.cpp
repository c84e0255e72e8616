/*
 * Checks the generated dense song that serves as test data: two builds give the same bytes, and
 * the file written to disk reads back as 17 tracks with about 200000 events. It also confirms that
 * notes, controllers, bends, programs and tempo changes are all present, and that the event count
 * grows with the requested length.
 */
#include "support/canzone_densa.h"

#include <gtest/gtest.h>

#include <set>

#include "midi/passo_midi.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

TEST(CanzoneDensa, IsDenseDeterministicAndReadsBack) {
    const Bytes primo = canzone_densa::CanzoneDensaBytes();
    EXPECT_EQ(primo, canzone_densa::CanzoneDensaBytes());

    CartellaTest cartella;
    const std::string nome = cartella.file("densa.mid");
    ScriviFile(nome, primo);
    TFileMidiTracce letto;
    ASSERT_TRUE(LeggiFileMidiTracce(nome, letto, TChunkOltreFine::cfErrore));
    ASSERT_EQ(letto.Tracce.size(), 17u);
    const size_t eventi = canzone_densa::ContaEventi(letto);
    EXPECT_GT(eventi, 190000u);
    EXPECT_LT(eventi, 210000u);

    std::set<int> canaliConNote, controller;
    int bend = 0, programmi = 0, tempi = 0;
    for (const TArrayEventi& t : letto.Tracce) {
        for (const TEventoMidi& e : t) {
            // A note-on with velocity 0 is a note-off in MIDI and does not prove that the channel
            // plays.
            if (e.Tipo == 0x90 && e.Dato2 > 0) canaliConNote.insert(e.Canale);
            if (e.Tipo == 0xB0) controller.insert(e.Dato1);
            bend += e.Tipo == 0xE0;
            programmi += e.Tipo == 0xC0;
            tempi += e.Tipo == 0xFF && e.TipoMeta == 0x51;
        }
    }
    EXPECT_EQ(canaliConNote.size(), 16u);
    EXPECT_TRUE(controller.count(7) && controller.count(11) && controller.count(91));
    EXPECT_GT(bend, 0);
    EXPECT_GT(programmi, 0);
    EXPECT_GT(tempi, 1);
}

TEST(CanzoneDensa, LengthMultipliesTheEvents) {
    const size_t uno = canzone_densa::ContaEventi(canzone_densa::CanzoneDensa(1));
    const size_t quattro = canzone_densa::ContaEventi(canzone_densa::CanzoneDensa(4));
    // Events that do not repeat with the length pull the ratio below 4, so they must stay under
    // about one in 300.
    EXPECT_NEAR(static_cast<double>(quattro) / static_cast<double>(uno), 4.0, 0.01);
}

}  // namespace
