/*
 * Checks the scan that turns a folder tree into an archive of songs. ScandisciCartella walks the
 * folders, pairs songs with their companion files and stores an entry for each match in a FileIni;
 * options, counters and callbacks travel in TScansioneArchivio, and LeggiVoce reads an entry back
 * by the song's path. The other tests cover finding a MIDI by name and the sorting and filtering
 * of entries. The archive state is reset around each test.
 */
#include "services/scansione_archivio.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>

#include "support/file_temp.h"

namespace fs = std::filesystem;

namespace {

void Scrivi(const std::string& percorso) {
    fs::create_directories(fs::path(percorso).parent_path());
    std::ofstream(percorso) << "x";
}

class ScansioneArchivio : public ::testing::Test {
protected:
    void SetUp() override { ReimpostaStatoArchivio(); }
    void TearDown() override { ReimpostaStatoArchivio(); }
    CartellaTest dir;
};

TEST_F(ScansioneArchivio, SongFolderSettingsFindTheMidiBesideTheFolder) {
    Scrivi(dir.file("Song.mid"));
    Scrivi(dir.file("Song_Files/Song_sf2.txt"));
    Scrivi(dir.file("sotto/Altro_sf2.TXT"));   // no MIDI anywhere: without companion
    Scrivi(dir.file("sotto/Terzo.KAR"));
    Scrivi(dir.file("sotto/Terzo_sf2.txt"));
    Scrivi(dir.file("sotto/_sf2.txt"));       // too short a name to be a settings file
    utimbuf tempi{};
    // A fixed time in seconds makes the date exact to check. It is set on the settings file, so
    // UltimoUso comes from that file and not from the MIDI.
    tempi.actime = tempi.modtime = 1700000000;
    utime(dir.file("Song_Files/Song_sf2.txt").c_str(), &tempi);

    platform::FileIni elenco;
    TScansioneArchivio scansione;
    ScandisciCartella(elenco, dir.percorso().string(), scansione);
    // Song and Terzo are the two matches and Altro is the one without a MIDI; _sf2.txt appears in
    // neither count. The three folders visited are the root, Song_Files and sotto.
    EXPECT_EQ(scansione.NuoviTrovati, 2);
    EXPECT_EQ(scansione.SenzaAbbinamento, 1);
    EXPECT_EQ(scansione.CartelleVisitate, 3);

    TVoceArchivio voce;
    ASSERT_TRUE(LeggiVoce(elenco, dir.file("Song.mid"), voce));
    EXPECT_EQ(voce.Utilizzi, 0);
    EXPECT_EQ(voce.UltimoUso, DataOraLocale(1700000000));
    EXPECT_TRUE(LeggiVoce(elenco, dir.file("sotto/Terzo.KAR"), voce));

    // A second scan of the same songs adds nothing new.
    TScansioneArchivio ancora;
    // The entries are already in the same elenco, while the fresh TScansioneArchivio starts its
    // counters again.
    ScandisciCartella(elenco, dir.percorso().string(), ancora);
    EXPECT_EQ(ancora.NuoviTrovati, 0);
}

TEST_F(ScansioneArchivio, MediaArchivesTakeMp3WithTheirCompanion) {
    Scrivi(dir.file("a/Uno.mp3"));
    Scrivi(dir.file("a/Uno.txt"));
    Scrivi(dir.file("a/Due.MP3"));
    Scrivi(dir.file("a/Due.srt"));
    platform::FileIni elenco;
    TScansioneArchivio mp3;
    mp3.Formato = arMP3;
    ScandisciCartella(elenco, dir.percorso().string(), mp3);
    // For arMP3 the companion is a .txt file: Uno has one and is added, Due has just an .srt and
    // is counted as unmatched.
    EXPECT_EQ(mp3.NuoviTrovati, 1);
    EXPECT_EQ(mp3.SenzaAbbinamento, 1);
    TVoceArchivio voce;
    EXPECT_TRUE(LeggiVoce(elenco, dir.file("a/Uno.mp3"), voce));
}

TEST_F(ScansioneArchivio, AStopRequestEndsTheScan) {
    for (int i = 0; i < 12; ++i) {
        Scrivi(dir.file("c" + std::to_string(i) + "/B" + std::to_string(i) + ".mid"));
        Scrivi(dir.file("c" + std::to_string(i) + "/B" + std::to_string(i) + "_sf2.txt"));
    }
    bool annulla = false;
    int avanzamenti = 0;
    platform::FileIni elenco;
    TScansioneArchivio scansione;
    // The scan holds a pointer to this local flag, so the flag must outlive the call.
    scansione.Annulla = &annulla;
    scansione.Avanzamento = [&](const std::string&, int32_t) {
        ++avanzamenti;
        annulla = true;  // the user presses "Annulla scansione" at the first report
    };
    ScandisciCartella(elenco, dir.percorso().string(), scansione);
    EXPECT_EQ(avanzamenti, 1);
    // The first report comes at the fifth folder and sets the flag, so the scan stops there with
    // seven or more folders unvisited. The root is one of the five and holds no song, which leaves
    // at most four new entries.
    EXPECT_EQ(scansione.CartelleVisitate, 5);
    EXPECT_LT(scansione.NuoviTrovati, 5);
}

TEST_F(ScansioneArchivio, MidiByNameTriesTheExtensionsInOrder) {
    Scrivi(dir.file("x/Brano.KAR"));
    Scrivi(dir.file("x/Brano.midi"));
    // With no .mid present, .KAR is taken before .midi; once a .mid exists it beats both.
    EXPECT_EQ(TrovaMidiPerNome(dir.file("x"), "Brano"), dir.file("x/Brano.KAR"));
    Scrivi(dir.file("x/Brano.mid"));
    EXPECT_EQ(TrovaMidiPerNome(dir.file("x") + "/", "Brano"), dir.file("x/Brano.mid"));
    fs::create_directories(dir.file("x/Brano_FILES"));
    // A folder ending in _FILES, in any case, sends the search to its parent. A folder with an
    // ordinary name does not, as the last check shows.
    EXPECT_EQ(TrovaMidiPerNome(dir.file("x/Brano_FILES"), "Brano"), dir.file("x/Brano.mid"));
    fs::create_directories(dir.file("x/Cartella"));
    EXPECT_EQ(TrovaMidiPerNome(dir.file("x/Cartella"), "Brano"), "");
}

TEST_F(ScansioneArchivio, OrderAndSearch) {
    TArrayVociArchivio voci = {{"/m/zeta/b.mid", {}, 1}, {"/m/A.mid", {}, 2}, {"/z/a.mid", {}, 3}, {"/m/C.kar", {}, 4}};
    // Sorting looks at the file name without its folder and ignores case, so /m/zeta/b.mid comes
    // after both copies of a.mid.
    OrdinaVociPerNome(voci);
    ASSERT_EQ(voci.size(), 4u);
    EXPECT_EQ(voci[0].Utilizzi, 2);  // A.mid and a.mid keep their order
    EXPECT_EQ(voci[1].Utilizzi, 3);
    EXPECT_EQ(voci[2].Utilizzi, 1);
    EXPECT_EQ(voci[3].Utilizzi, 4);

    EXPECT_TRUE(VoceCorrispondeFiltro(voci[2], ""));
    EXPECT_TRUE(VoceCorrispondeFiltro(voci[2], "   "));
    // The filter is trimmed, ignores case and also matches the folder part of the path, here
    // "zeta".
    EXPECT_TRUE(VoceCorrispondeFiltro(voci[2], " ZETA "));
    EXPECT_TRUE(VoceCorrispondeFiltro(voci[2], "B.MID"));
    EXPECT_FALSE(VoceCorrispondeFiltro(voci[2], "c.kar"));
}

}  // namespace
