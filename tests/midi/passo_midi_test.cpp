/*
 * Checks the shared plumbing of the MIDI passes: making a temporary file name, running a callback
 * that fills a byte buffer, writing that buffer out, and reading and writing a file as separate
 * tracks. A pass hands its caller the output name only after the callback has succeeded and the
 * bytes are on disk. The tests build their input as raw bytes in a test folder and compare what
 * comes back.
 */
#include "midi/passo_midi.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "midi/nome_temp.h"
#include "platform/cartella_temp.h"
#include "platform/file_binario.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

namespace fs = std::filesystem;

TEST(NomeFileTempUnico, NamesInThePrivateFolderDifferInTheCounter) {
    const std::string a = NomeFileTempUnico("pass_", ".mid");
    const std::string b = NomeFileTempUnico("pass_", ".mid");
    EXPECT_NE(a, b);
    const std::string& cartella = platform::CartellaTemporanea();
    // A search anchored at position 0 is a prefix test, and the next line strips the folder, whose
    // name must therefore end with its separator.
    ASSERT_EQ(a.rfind(cartella, 0), 0u);
    EXPECT_EQ(a.substr(cartella.size()).rfind("pass_" + std::to_string(getpid()) + "_", 0), 0u);
    EXPECT_TRUE(a.ends_with(".mid"));
    EXPECT_FALSE(fs::exists(a));
    // Masking with all permission bits shows that group and others have none, so other users
    // cannot list the names.
    EXPECT_EQ((fs::status(cartella).permissions() & fs::perms::all), fs::perms::owner_all);
}

TEST(EseguiPassoMidi, WritesTheFileOnlyOnSuccess) {
    std::string uscita = "unchanged";
    EXPECT_FALSE(EseguiPassoMidi("x_", uscita, [](Bytes&) { return false; }));
    // An exception in the callback must come back as false, just like a plain refusal.
    EXPECT_FALSE(EseguiPassoMidi("x_", uscita, [](Bytes&) -> bool { throw std::runtime_error("bad"); }));
    EXPECT_EQ(uscita, "unchanged");

    ASSERT_TRUE(EseguiPassoMidi("x_", uscita, [](Bytes& b) {
        b = {1, 2, 3};
        return true;
    }));
    Bytes letto;
    ASSERT_TRUE(platform::LeggiFileBinario(uscita, letto));
    EXPECT_EQ(letto, (Bytes{1, 2, 3}));
    // This file lies in the shared temporary folder, which no test fixture empties, so it is
    // removed by hand.
    fs::remove(uscita);
}

TEST(ScriviUscitaPasso, FailedWriteLeavesNoFile) {
    CartellaTest cartella;
    const std::string dentroCartellaMancante = cartella.file("missing/out.mid");
    EXPECT_FALSE(ScriviUscitaPasso(dentroCartellaMancante, {1}));
    if (fs::exists("/dev/full")) {
        // On Linux this device opens normally but refuses the data, so the failure comes from the
        // write and not from the opening.
        EXPECT_FALSE(ScriviUscitaPasso("/dev/full", Bytes(100000, 7)));
    }
}

TEST(FileMidiTracce, ReadsTrackByTrackAndWritesTheHeaderBack) {
    CartellaTest cartella;
    const Bytes corpo{0x00, 0x90, 0x3C, 0x40, 0x60, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    Bytes contenuto = FileMidi(1, 2, 96, {ChunkTraccia(corpo), ChunkTraccia(corpo)});
    contenuto[7] = 6;  // header bytes must come back as read, whatever they say
    contenuto[9] = 1;
    ScriviFile(cartella.file("a.mid"), contenuto);

    TFileMidiTracce file;
    ASSERT_TRUE(LeggiFileMidiTracce(cartella.file("a.mid"), file));
    ASSERT_EQ(file.Tracce.size(), 2u);
    EXPECT_EQ(file.Tracce[1][0].Ordine, 0);  // track-local keys
    // The writer adds no running status, so the second note-on carries its status again.
    const Bytes piena{0x00, 0x90, 0x3C, 0x40, 0x60, 0x90, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(ScriviFileMidiTracce(file), FileMidi(1, 2, 96, {ChunkTraccia(piena), ChunkTraccia(piena)}));
}

TEST(FileMidiTracce, ChunkPastTheEndIsCutOrAFailureAsAsked) {
    CartellaTest cartella;
    ScriviFile(cartella.file("a.mid"),
               FileMidi(0, 1, 96, {ChunkTracciaConLunghezza({0x00, 0x90, 0x3C, 0x40}, 1000)}));
    TFileMidiTracce file;
    ASSERT_TRUE(LeggiFileMidiTracce(cartella.file("a.mid"), file));
    // The chunk announces 1000 bytes but holds 4, which still give one whole note-on when cutting
    // is allowed.
    EXPECT_EQ(file.Tracce.at(0).size(), 1u);
    EXPECT_FALSE(LeggiFileMidiTracce(cartella.file("a.mid"), file, TChunkOltreFine::cfErrore));
    EXPECT_FALSE(LeggiFileMidiTracce(cartella.file("none.mid"), file));
}

}  // namespace

namespace {

TEST(ScriviUscitaPasso, EmptyContentMakesAnEmptyFile) {
    CartellaTest cartella;
    ASSERT_TRUE(ScriviUscitaPasso(cartella.file("vuoto.mid"), {}));
    EXPECT_EQ(std::filesystem::file_size(cartella.file("vuoto.mid")), 0u);
}

}  // namespace
