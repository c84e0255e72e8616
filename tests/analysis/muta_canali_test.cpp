/*
 * Checks that muting MIDI channels clears the velocity of their note-ons and leaves each other
 * byte of the file alone. A hand-written song carries the offsets of the bytes that must change,
 * and the tests compare output and source byte by byte against them. Others feed damaged files,
 * which must be refused without leaving an output, and destinations that are really the source
 * under another name. The last one sets the single-channel call, which refuses channel 9, against
 * the list call, which accepts it.
 */
#include "analysis/muta_canali.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/file_binario.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

namespace fs = std::filesystem;

// A song written byte by byte, remembering where the velocity bytes of the note-ons that
// muting channels 0 and 3 must clear lie.
struct TBranoGrezzo {
    Bytes File;
    // Offsets count from the start of File, not from the start of a track.
    std::set<size_t> DaAzzerare;
};

TBranoGrezzo BranoGrezzo() {
    TBranoGrezzo b;
    // A header chunk of 8 bytes: the tracks start after the declared length.
    b.File = {'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 1, 0, 2, 0x01, 0xE0, 0x90, 0x40};
    const Bytes prima = {
        0x00, 0xFF, 0x03, 0x02, 0x90, 0x40,  // track name holding note-on-like bytes
        0x00, 0x90, 0x3C, 0x64,              // channel 0: muted (velocity at +9)
        0x10, 0x3E, 0x50,                    // running status, channel 0: muted (+12)
        0x10, 0x3C, 0x00,                    // already velocity 0: left alone
        0x00, 0x91, 0x40, 0x40,              // channel 1: kept
        0x00, 0xF0, 0x03, 0x93, 0x30, 0x30,  // SysEx payload: never touched
        0x00, 0xC3, 0x10,                    // program change, one data byte
        0x05, 0x30,                          // another program under running status
        0x30, 0xB3, 0x07, 0x64,              // controller on channel 3
        0x00, 0x93, 0x30, 0x7F,              // channel 3: muted (+38)
        0x00, 0xFF, 0x2F, 0x00,              // end of track does not stop the walk
        0x00, 0x93, 0x31, 0x01,              // muted (+46)
    };
    // The first delta takes two bytes, 0x83 0x60, which is 3 * 128 + 96 = 480. The note is on
    // channel 9, so nothing in this track may change.
    const Bytes seconda = {0x83, 0x60, 0x99, 0x24, 0x64, 0x00, 0x89, 0x24, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    // The 8 skips the track's own tag and length. With a 16-byte header chunk the events start at
    // 24, so the first velocity to clear, at +9, is byte 33 of the file.
    const size_t inizioPrima = b.File.size() + 8;
    for (size_t scarto : {9u, 12u, 38u, 46u}) b.DaAzzerare.insert(inizioPrima + scarto);
    const Bytes c1 = ChunkTraccia(prima), c2 = ChunkTraccia(seconda);
    b.File.insert(b.File.end(), c1.begin(), c1.end());
    b.File.insert(b.File.end(), c2.begin(), c2.end());
    // The last two look like the start of a note-on, yet they lie outside any track and must be
    // copied as they are.
    b.File.insert(b.File.end(), {'c', 'o', 'd', 'a', 0x90, 0x3C});  // bytes after the last track
    return b;
}

// A failed read is recorded but doesn't stop the test; the caller goes on with whatever b holds.
Bytes Leggi(const std::string& nome) {
    Bytes b;
    EXPECT_TRUE(platform::LeggiFileBinario(nome, b)) << nome;
    return b;
}

}  // namespace

TEST(MutaCanali, CambiaSoloLeVelocitaDeiCanaliScelti) {
    CartellaTest cartella;
    const TBranoGrezzo brano = BranoGrezzo();
    const std::string sorgente = cartella.file("s.mid"), destinazione = cartella.file("d.mid");
    ScriviFile(sorgente, brano.File);
    ScriviFile(destinazione, Bytes(3, 0xEE));  // replaced

    // 20 and -1 are no MIDI channels; they must be ignored without spoiling the valid 0 and 3
    // beside them.
    const int32_t canali[] = {0, 20, -1, 3};
    int32_t muted = -1;
    ASSERT_TRUE(SilenziaCanaliMidi(sorgente, destinazione, canali, muted));
    // Counts the velocities actually cleared: three note-ons on channels 0 and 3 carry explicit
    // status, one uses running status, and the one already at 0 is left out.
    EXPECT_EQ(muted, 4);
    const Bytes uscita = Leggi(destinazione);
    // The loop indexes both buffers with one counter, so a size mismatch has to end the test here.
    ASSERT_EQ(uscita.size(), brano.File.size());
    for (size_t i = 0; i < uscita.size(); ++i) {
        if (brano.DaAzzerare.count(i) != 0) {
            EXPECT_EQ(uscita[i], 0) << "byte " << i;
            // Guards the song itself: a marked byte that was already 0 would make the check above
            // pass without any muting.
            EXPECT_NE(brano.File[i], 0) << "byte " << i;
        } else {
            EXPECT_EQ(uscita[i], brano.File[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(Leggi(sorgente), brano.File);
}

TEST(MutaCanali, CopiaIdenticaSenzaTracceOSenzaCanaliValidi) {
    CartellaTest cartella;
    const std::string sorgente = cartella.file("s.mid"), destinazione = cartella.file("d.mid");
    const Bytes vuoto = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 0, 0, 96, 'x', 'y'};
    ScriviFile(sorgente, vuoto);
    int32_t muted = -1;
    // No channels and no tracks is still a success: the file is copied, trailing bytes included,
    // and muted goes from -1 to 0.
    ASSERT_TRUE(SilenziaCanaliMidi(sorgente, destinazione, std::span<const int32_t>{}, muted));
    EXPECT_EQ(Leggi(destinazione), vuoto);
    EXPECT_EQ(muted, 0);

    const TBranoGrezzo brano = BranoGrezzo();
    ScriviFile(sorgente, brano.File);
    const int32_t fuori[] = {16, -1, 99};
    ASSERT_TRUE(SilenziaCanaliMidi(sorgente, destinazione, fuori, muted));
    EXPECT_EQ(Leggi(destinazione), brano.File);
    EXPECT_EQ(muted, 0);
}

TEST(MutaCanali, FileRifiutatiNonScrivonoNulla) {
    CartellaTest cartella;
    const Bytes nota = ChunkTraccia({0x00, 0x90, 0x3C, 0x40});
    struct Caso {
        const char* nome;
        Bytes file;
    };
    // Many cases open with a valid note on channel 0, so the damage is met only after something
    // could have been muted. A missing end-of-track event is not the reason for refusal, since the
    // last test mutes a track that has none. The five-byte delta breaks the MIDI limit of four.
    const Caso casi[] = {
        {"ultima traccia oltre la fine", FileMidi(1, 2, 96, {nota, ChunkTracciaConLunghezza({0x00, 0x90, 0x3C, 0x40}, 5)})},
        {"traccia mancante", FileMidi(1, 2, 96, {nota})},
        {"chunk estraneo", FileMidi(1, 1, 96, {Bytes{'X', 'T', 'r', 'k', 0, 0, 0, 0}})},
        {"clock di sistema", FileMidi(1, 1, 96, {ChunkTraccia({0x00, 0x90, 0x3C, 0x40, 0x00, 0xF8})})},
        {"dato senza stato", FileMidi(1, 1, 96, {ChunkTraccia({0x00, 0x3C, 0x40})})},
        {"delta di cinque byte", FileMidi(1, 1, 96, {ChunkTraccia({0x81, 0x81, 0x81, 0x81, 0x00, 0x90, 0x3C, 0x40})})},
        {"delta troncato", FileMidi(1, 1, 96, {ChunkTraccia({0x00, 0x90, 0x3C, 0x40, 0x81})})},
        {"evento dopo il delta mancante", FileMidi(1, 1, 96, {ChunkTraccia({0x00, 0x90, 0x3C, 0x40, 0x00})})},
        {"nota troncata", FileMidi(1, 1, 96, {ChunkTraccia({0x00, 0x90, 0x3C})})},
        {"meta senza tipo", FileMidi(1, 1, 96, {ChunkTraccia({0x00, 0xFF})})},
        {"meta oltre la traccia", FileMidi(1, 1, 96, {ChunkTraccia({0x00, 0xFF, 0x01, 0x05, 'a'})})},
        {"SysEx oltre la traccia", FileMidi(1, 1, 96, {ChunkTraccia({0x00, 0xF0, 0x05, 0x7E})})},
        {"intestazione lunga oltre la fine", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 90, 0, 1, 0, 1, 0, 96}},
        {"intestazione corta", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0}},
        {"non MIDI", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 0, 0, 96}},
    };
    const int32_t canali[] = {0};
    for (const Caso& c : casi) {
        const std::string sorgente = cartella.file("s.mid"), destinazione = cartella.file("d.mid");
        ScriviFile(sorgente, c.file);
        int32_t muted = 0;
        EXPECT_FALSE(SilenziaCanaliMidi(sorgente, destinazione, canali, muted)) << c.nome;
        // The cases share one destination name, so a file left by one would also fail those after
        // it.
        EXPECT_FALSE(fs::exists(destinazione)) << c.nome;
    }
    int32_t muted = 0;
    EXPECT_FALSE(SilenziaCanaliMidi(cartella.file("manca.mid"), cartella.file("d.mid"), canali, muted));
    EXPECT_FALSE(fs::exists(cartella.file("d.mid")));
}

TEST(MutaCanali, MaiSopraLaSorgente) {
    CartellaTest cartella;
    const TBranoGrezzo brano = BranoGrezzo();
    // The folder must exist for the path with sub/.. in it to resolve to the source.
    fs::create_directory(cartella.percorso() / "sub");
    const std::string sorgente = cartella.file("sub/s.mid");
    ScriviFile(sorgente, brano.File);
    fs::create_symlink(sorgente, cartella.file("link.mid"));
    // A hard link has a name of its own and nothing to resolve, so comparing path texts can't
    // reveal that it is the same file.
    fs::create_hard_link(sorgente, cartella.file("fisico.mid"));
    const std::string relativo = fs::relative(sorgente, fs::current_path()).string();
    const int32_t canali[] = {0};
    for (const std::string& destinazione : {sorgente, cartella.file("sub/../sub/./s.mid"), relativo,
                                            cartella.file("link.mid"), cartella.file("fisico.mid"), std::string()}) {
        int32_t muted = 0;
        EXPECT_FALSE(SilenziaCanaliMidi(sorgente, destinazione, canali, muted)) << destinazione;
    }
    int32_t muted = 0;
    EXPECT_FALSE(SilenziaCanaliMidi("", cartella.file("d.mid"), canali, muted));
    // Checked after all the attempts: channel 0 has notes to clear, so a write through any of the
    // names would show up here.
    EXPECT_EQ(Leggi(sorgente), brano.File);
}

TEST(MutaCanali, UnSoloCanaleMelodico) {
    CartellaTest cartella;
    const std::string sorgente = cartella.file("s.mid"), destinazione = cartella.file("d.mid");
    ScriviFile(sorgente, FileMidi(0, 1, 96, {ChunkTraccia({0x00, 0x99, 0x24, 0x64, 0x00, 0x92, 0x3C, 0x40})}));
    for (int32_t canale : {9, 16, -1}) {
        // Starts from 7 to show that a refused call still sets the count to 0.
        int32_t muted = 7;
        EXPECT_FALSE(SilenziaCanaleMidi(sorgente, destinazione, canale, muted)) << canale;
        EXPECT_EQ(muted, 0);
        EXPECT_FALSE(fs::exists(destinazione));
    }
    const int32_t batteria[] = {9};
    int32_t muted = 0;
    ASSERT_TRUE(SilenziaCanaliMidi(sorgente, destinazione, batteria, muted));
    EXPECT_EQ(muted, 1);
    // Reads the source again and replaces the earlier output, so the drum note is back at 0x64 and
    // only the channel 2 note ends with velocity 0.
    ASSERT_TRUE(SilenziaCanaleMidi(sorgente, destinazione, 2, muted));
    EXPECT_EQ(muted, 1);
    EXPECT_EQ(Leggi(destinazione), FileMidi(0, 1, 96, {ChunkTraccia({0x00, 0x99, 0x24, 0x64, 0x00, 0x92, 0x3C, 0x00})}));
}
