/*
 * Checks the song's side file, an ini text kept in a folder beside the MIDI file, from the naming
 * of its path to the saving and loading of the channel grid. The tests write or save real files in
 * a temporary folder, then compare the exact text and the values read back. Saves merge into the
 * existing file, so sections owned by other features must survive. Loads report success by their
 * return value and overwrite the caller's variables even when they fail.
 */
#include "services/sidecar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

// An ofstream does not create missing folders, so the parent is made first. Binary mode keeps each
// \n as one byte, which the exact text comparisons rely on.
void Scrivi(const std::string& percorso, const std::string& testo) {
    fs::create_directories(fs::path(percorso).parent_path());
    std::ofstream(percorso, std::ios::binary) << testo;
}

TEST(CartellaBrano, NamesOfTheSongFolderAndFile) {
    struct Caso {
        std::string midi, base, cartella, sidecar;
    };
    // A parent folder ending in _Files, in either letter case, is taken as the song folder itself,
    // so Ballad_Files/Ballad_2.mid gets no nested folder. The suffix needs a name before it
    // (_files alone does not count) and must end the name (Ballad_Filesx does not). Only the last
    // extension is dropped: My.Song.mid gives My.Song.
    const Caso casi[] = {
        {"/songs/Ballad.mid", "Ballad", "/songs/Ballad_Files/", "/songs/Ballad_Files/Ballad_sf2.txt"},
        {"/songs/Ballad_Files/Ballad_2.mid", "Ballad_2", "/songs/Ballad_Files/", "/songs/Ballad_Files/Ballad_2_sf2.txt"},
        {"/songs/_files/x.mid", "x", "/songs/_files/x_Files/", "/songs/_files/x_Files/x_sf2.txt"},
        {"/songs/a_FILES/x.kar", "x", "/songs/a_FILES/", "/songs/a_FILES/x_sf2.txt"},
        {"/songs/Ballad_Filesx/y.mid", "y", "/songs/Ballad_Filesx/y_Files/", "/songs/Ballad_Filesx/y_Files/y_sf2.txt"},
        {"/songs/My.Song.mid", "My.Song", "/songs/My.Song_Files/", "/songs/My.Song_Files/My.Song_sf2.txt"},
        {"/songs/senza_estensione", "senza_estensione", "/songs/senza_estensione_Files/",
         "/songs/senza_estensione_Files/senza_estensione_sf2.txt"},
        {"Brano.midi", "Brano", "Brano_Files/", "Brano_Files/Brano_sf2.txt"},
        {"", "", "", ""},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.midi);
        EXPECT_EQ(BaseNomeMidi(caso.midi), caso.base);
        EXPECT_EQ(CartellaFilesDelMidi(caso.midi), caso.cartella);
        EXPECT_EQ(PercorsoSidecar(caso.midi), caso.sidecar);
    }
}

class GrigliaSidecar : public ::testing::Test {
protected:
    CartellaTest cartella_;
    // The initialisers call cartella_, so it must stay declared above these two members.
    std::string midi_ = cartella_.file("Ballad.mid");
    std::string sidecar_ = cartella_.file("Ballad_Files/Ballad_sf2.txt");
};

TEST_F(GrigliaSidecar, RoundTripWritesOnlyWhatDiffersFromNeutral) {
    Scrivi(sidecar_, "[OpzioniBrano]\nOverride=1\n\n[Stile]\nStile=Ballad\n");
    // Array index i is stored under key i+1. Index 3 has no bank and the neutral volume 100, so it
    // appears only as 4=1 under Muto and 4=-1 under Tonalita.
    TCanaliSidecarArray canali{};
    canali[0] = {"/sf/piano.sf2", 80, false, 0};
    canali[3] = {"", 100, true, -1};
    canali[15] = {"/sf/archi.sfz", 120, true, 2};
    SalvaSidecarGriglia(midi_, "/sf/gm.sf2", 95, canali);

    EXPECT_EQ(Leggi(sidecar_),
              "[OpzioniBrano]\nOverride=1\n\n"
              "[Stile]\nStile=Ballad\n\n"
              "[Canali]\nGlobale=/sf/gm.sf2\nGrigliaSalvata=1\n1=/sf/piano.sf2\n16=/sf/archi.sfz\n\n"
              "[Volume]\nGlobale=95\n1=80\n16=120\n\n"
              "[Muto]\n4=1\n16=1\n\n"
              "[Tonalita]\n4=-1\n16=2\n");
    EXPECT_TRUE(SidecarEsiste(midi_));
    EXPECT_TRUE(SidecarGrigliaSalvata(midi_));

    // Stale values go in first, so a field the load failed to reset would show; index 5 must come
    // back empty.
    std::string soundFont = "vecchio";
    int32_t volume = 0;
    TCanaliSidecarArray letti{};
    letti[5].SoundFont = "resto";
    ASSERT_TRUE(CaricaSidecarGriglia(midi_, soundFont, volume, letti));
    EXPECT_EQ(soundFont, "/sf/gm.sf2");
    EXPECT_EQ(volume, 95);
    for (size_t i = 0; i < canali.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(letti[i].SoundFont, canali[i].SoundFont);
        EXPECT_EQ(letti[i].Volume, canali[i].Volume);
        EXPECT_EQ(letti[i].Muto, canali[i].Muto);
        EXPECT_EQ(letti[i].Tonalita, canali[i].Tonalita);
    }

    // A neutral grid deletes every key but the flag and the volume; other sections stay.
    SalvaSidecarGriglia(midi_, "", 100, TCanaliSidecarArray{});
    EXPECT_EQ(Leggi(sidecar_),
              "[OpzioniBrano]\nOverride=1\n\n"
              "[Stile]\nStile=Ballad\n\n"
              "[Canali]\nGrigliaSalvata=1\n\n"
              "[Volume]\nGlobale=100\n");
    EXPECT_TRUE(SidecarGrigliaSalvata(midi_));
}

// The return value tells whether the Globale key exists, not whether it holds text: an empty
// stored value gives true, a file with only channel keys gives false.
TEST_F(GrigliaSidecar, GlobalSoundFontKeyEvenWhenEmpty) {
    std::string soundFont = "x";
    EXPECT_FALSE(CaricaSidecarSf2Globale(midi_, soundFont));
    EXPECT_EQ(soundFont, "");

    Scrivi(sidecar_, "[Canali]\n1=/sf/a.sf2\n");
    EXPECT_FALSE(CaricaSidecarSf2Globale(midi_, soundFont));
    EXPECT_FALSE(SidecarGrigliaSalvata(midi_));

    SalvaSidecarSf2Globale(midi_, "");
    EXPECT_EQ(Leggi(sidecar_), "[Canali]\n1=/sf/a.sf2\nGlobale=\n");
    soundFont = "x";
    EXPECT_TRUE(CaricaSidecarSf2Globale(midi_, soundFont));
    EXPECT_EQ(soundFont, "");

    SalvaSidecarSf2Globale(midi_, "/sf/b.sf2");
    EXPECT_TRUE(CaricaSidecarSf2Globale(midi_, soundFont));
    EXPECT_EQ(soundFont, "/sf/b.sf2");
}

TEST_F(GrigliaSidecar, MissingFileAndEmptyPath) {
    std::string soundFont = "x";
    int32_t volume = 7;
    TCanaliSidecarArray canali{};
    canali[2].SoundFont = "y";
    // A failed load still clears its outputs, so values from the previous song cannot linger.
    EXPECT_FALSE(CaricaSidecarGriglia(midi_, soundFont, volume, canali));
    EXPECT_EQ(soundFont, "");
    EXPECT_EQ(canali[2].SoundFont, "");
    EXPECT_FALSE(SidecarEsiste(midi_));
    EXPECT_FALSE(SidecarGrigliaSalvata(midi_));

    EXPECT_FALSE(CaricaSidecarGriglia("", soundFont, volume, canali));
    EXPECT_FALSE(SidecarEsiste(""));
    // With an empty path both saves return quietly instead of throwing.
    SalvaSidecarGriglia("", "/sf/a.sf2", 90, canali);
    SalvaSidecarSf2Globale("", "/sf/a.sf2");
    EXPECT_FALSE(CaricaSidecarSf2Globale("", soundFont));
}

TEST_F(GrigliaSidecar, SongFolderThatCannotBeMadeThrows) {
    // A plain file takes the name of the song folder, so the directory cannot be created. Even a
    // neutral grid has a flag and a volume to write, so it fails too.
    Scrivi(cartella_.file("Ballad_Files"), "a file in the way");
    EXPECT_THROW(SalvaSidecarGriglia(midi_, "", 100, TCanaliSidecarArray{}), std::runtime_error);
    EXPECT_THROW(SalvaSidecarSf2Globale(midi_, "/sf/a.sf2"), std::runtime_error);
}

}  // namespace
