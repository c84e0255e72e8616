// The cheap check of whole declared tracks answers as the full read with cfErrore does.
#include "midi/tracce_dichiarate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/lingua.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

TEST(TracceDichiarateIntere, AnswersAsTheFullReadThatRefusesCutChunks) {
    CartellaTest cartella;
    const std::string f = cartella.file("a.mid");
    const Bytes traccia = ChunkTraccia({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    struct TCaso {
        const char* Nome;
        Bytes File;
        bool Intere;
    };
    // What counts is that as many chunks as declared lie complete in the file, whatever their tag:
    // JUNK with its one byte passes, a track that claims 99 bytes and has 2 does not, and a header
    // declaring no tracks passes with nothing after it.
    const std::vector<TCaso> casi = {
        {"two whole tracks", FileMidi(1, 2, 96, {traccia, traccia}), true},
        {"a foreign chunk in a track's place", FileMidi(1, 2, 96, {traccia, Bytes{'J', 'U', 'N', 'K', 0, 0, 0, 1, 7}}),
         true},
        {"the last track runs past the end", FileMidi(1, 2, 96, {traccia, ChunkTracciaConLunghezza({0x00, 0x90}, 99)}),
         false},
        {"fewer chunks than declared", FileMidi(1, 3, 96, {traccia}), false},
        {"a header only", FileMidi(1, 0, 96, {}), true},
        {"a header cut short", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0}, false},
        {"not a MIDI file", Bytes(40, 'R'), false},
        {"an empty file", Bytes{}, false},
    };
    for (const TCaso& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        // The same path is rewritten for each case, so an answer remembered from the earlier file
        // would show up as a failure.
        ScriviFile(f, caso.File);
        TFileMidiTracce tracce;
        EXPECT_EQ(LeggiTracceDichiarate(f, tracce, TChunkOltreFine::cfErrore), caso.Intere);
        EXPECT_EQ(TracceDichiarateIntere(f), caso.Intere);
    }
    // A missing file and an empty path answer false, just like a file cut short.
    EXPECT_FALSE(TracceDichiarateIntere(cartella.file("missing.mid")));
    EXPECT_FALSE(TracceDichiarateIntere(""));
}

// What the user is told about a file that is no song; a last chunk cut short still plays.
TEST(MotivoMidiIlleggibile, DiceCheCosaNonVaInOgniLingua) {
    CartellaTest cartella;
    const std::string f = cartella.file("a.mid");
    const Bytes traccia = ChunkTraccia({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    struct TCaso {
        const char* Nome;
        Bytes File;
        std::string Italiano, Inglese;
    };
    // An empty text means there is nothing to report. That holds for a last track cut short too,
    // which the strict check above refuses; a track missing altogether does give a reason, with
    // the declared count, 3, put into the sentence. The nine-byte header shares its message with
    // the file that has no MIDI header at all.
    const std::vector<TCaso> casi = {
        {"two whole tracks", FileMidi(1, 2, 96, {traccia, traccia}), "", ""},
        {"the last track runs past the end", FileMidi(1, 2, 96, {traccia, ChunkTracciaConLunghezza({0x00, 0x90}, 99)}),
         "", ""},
        {"an empty file", Bytes{}, "il file e' vuoto (0 byte).", "the file is empty (0 bytes)."},
        {"not a MIDI file", Bytes(40, 'R'), "il file non comincia con l'intestazione MIDI \"MThd\".",
         "the file does not start with the MIDI header \"MThd\"."},
        {"a header cut short", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0},
         "il file non comincia con l'intestazione MIDI \"MThd\".",
         "the file does not start with the MIDI header \"MThd\"."},
        {"fewer chunks than declared", FileMidi(1, 3, 96, {traccia}),
         "l'intestazione dichiara 3 tracce, ma il file finisce prima.",
         "the header declares 3 tracks, but the file ends before them."},
    };
    for (const TCaso& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        ScriviFile(f, caso.File);
        EXPECT_EQ(MotivoMidiIlleggibile(f), caso.Italiano);
        // The language is a global setting and the expectation above relies on Italian. It must go
        // back to langIT at the end of the round, or the next case and the missing file below
        // would be answered in English.
        SetLanguage(langEN);
        EXPECT_EQ(MotivoMidiIlleggibile(f), caso.Inglese);
        SetLanguage(langIT);
    }
    EXPECT_EQ(MotivoMidiIlleggibile(cartella.file("manca.mid")), "il file non si puo' leggere.");
}

}  // namespace
