/*
 * Checks the clean-up of files left behind by work on a song. FileScartoZor decides from a name
 * alone whether a file is scrap and which song it belongs to; the listing tests apply such rules
 * to one song folder or to a whole tree, and the resulting TElencoFile is then measured, deleted
 * and reported through dialogs that DialoghiFinti records. A separate group covers
 * PulisciWavCanaliEsportati, which removes the channel WAVs after an export once the MP3 passes
 * its checks. Tests on files that cannot be deleted take write permission off the folder, which
 * does not stop root.
 */
#include "services/pulizia_scarti.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "services/pulizia_wav.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;
using platform::RispostaMessaggio;

// Missing parent folders are created, so a test can name a deep path straight away. The stream is
// a temporary that closes at the end of its statement, so the file has its full size on return.
void Scrivi(const std::string& percorso, size_t byte = 1) {
    fs::create_directories(fs::path(percorso).parent_path());
    std::ofstream(percorso, std::ios::binary) << std::string(byte, 'x');
}

// Folders are read in no fixed order, so lists of several files are compared sorted. The argument
// is a copy and the caller's list keeps its order.
std::vector<std::string> Ordinato(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(FileScartoZor, RegoleDeiNomi) {
    // The expected base is the song's name in lower case with its suffix and folder removed:
    // "/songs/Ballad_Files/Ballad_ch1.wav" gives "ballad". The rejected names are near misses,
    // such as _rapida without a number, _rapida2x with a letter after it, or _corde.wav with no
    // song name in front. Ballad_sf2.txt is kept as the song's own options, whereas
    // Ballad_rapida3_sf2.txt is scrap.
    const struct {
        const char* nome;
        const char* base;  // nullptr: not scrap
    } casi[] = {
        {"Ballad_log_diagnosi.txt", "ballad"},
        {"ballad_rapida2_log_diagnosi.txt", "ballad"},
        {"Ballad_log_diagnosi.old.txt", "ballad"},
        {"Ballad_rapida12.mid", "ballad"},
        {"Ballad_rapida3.KAR", "ballad"},
        {"Ballad_rapida3_sf2.txt", "ballad"},
        {"Ballad_rapida3.mid_cut.mid", "ballad"},
        {"Ballad_ch3.wav", "ballad"},
        {"Ballad_preview_ch5.wav", "ballad"},
        {"Ballad_ch3_norm.wav", "ballad"},
        {"Ballad_ch3_ombre.wav", "ballad"},
        {"Ballad_ch12_mixcorde.wav", "ballad"},
        {"Ballad_ch3.wav.prima_guadagno_x", "ballad"},
        {"Ballad_diagnosi_base_motore_2.tsv", "ballad"},
        {"Ballad_rapida4_picchi_sostenuti_motore_1.tsv", "ballad"},
        {"Ballad_diagnosi_base.tsv", "ballad"},
        {"Ballad_preview_cache.ini", "ballad"},
        {"Ballad_export_canali.ini", "ballad"},
        {"Ballad_tobrisa_temp.wav", "ballad"},
        {"Ballad_corde.wav", "ballad"},
        {"My Song_rapida7_bilanciamento_ruoli.tsv", "my song"},
        {"/songs/Ballad_Files/Ballad_ch1.wav", "ballad"},
        {"Ballad.mid", nullptr},
        {"Ballad_sf2.txt", nullptr},
        {"Ballad_0.mp3", nullptr},
        {"Ballad_0.srt", nullptr},
        {"Ballad_rapida.mid", nullptr},
        {"Ballad_rapida2x.mid", nullptr},
        {"_corde.wav", nullptr},
        {"Ballad.wav", nullptr},
        {"Ballad_ch.wav", nullptr},
        {"Ballad_ch3x.wav", nullptr},
        {"Ballad_note.tsv", nullptr},
        {".prima_guadagno_x", nullptr},
        {"Ballad.mid.prima_guadagno_x", nullptr},
        {"x_ch1_norm_ombre_norm.wav", "x"},          // three derivations
        {"x_ch1_norm_norm_norm_norm.wav", nullptr},  // four are too deep
    };
    for (const auto& c : casi) {
        // The filler shows whether base was really written for a scrap name. For other names its
        // content is not checked, so callers should not rely on it.
        std::string base = "resto";
        const bool scarto = FileScartoZor(c.nome, base);
        EXPECT_EQ(scarto, c.base != nullptr) << c.nome;
        if (c.base) {
            EXPECT_EQ(base, c.base) << c.nome;
        }
    }
}

TEST(FileScartoZor, ProfonditaDelleDerivazioni) {
    std::string base;
    // Each derivation goes one level deeper; a level above 3 fails at once.
    EXPECT_TRUE(BaseBranoDaScarto("a_ch1.wav", 3, base));
    EXPECT_FALSE(BaseBranoDaScarto("a_ch1.wav", 4, base));
    // Removing _norm moves from level 2 to a_ch1.wav at level 3, which is still accepted; started
    // at 3, the same name would reach 4 and fail. The table above agrees with a start at level 0,
    // where three derivations pass and four do not.
    EXPECT_TRUE(BaseBranoDaScarto("a_ch1_norm.wav", 2, base));
    EXPECT_EQ(base, "a");
    EXPECT_FALSE(BaseBranoDaScarto("a_ch1_norm.wav", 3, base));
    // Two steps are taken here: the .prima_guadagno_ ending comes off at level 1, _norm at level
    // 2, and a_ch1.wav is judged at level 3. Starting one level higher ends at 4.
    EXPECT_TRUE(BaseBranoDaScarto("a_ch1_norm.wav.prima_guadagno_1", 1, base));
    EXPECT_FALSE(BaseBranoDaScarto("a_ch1_norm.wav.prima_guadagno_1", 2, base));
}

TEST(TestoDimensione, KbEMb) {
    EXPECT_EQ(TestoDimensione(0), "0 KB");
    // One byte short of a megabyte is still given in KB, and 1023.999 rounds up to 1024.
    EXPECT_EQ(TestoDimensione(1048575), "1024 KB");
    EXPECT_EQ(TestoDimensione(1048576), "1.0 MB");
    // 600000 / 1048576 is about 0.57, so 5.57 is rounded to one decimal as 5.6.
    EXPECT_EQ(TestoDimensione(5 * 1048576 + 600000), "5.6 MB");
}

class PuliziaScarti : public ::testing::Test {
protected:
    // The closing slash lets the tests append a relative name directly.
    std::string Radice() const { return cartella_.percorso().string() + "/"; }
    CartellaTest cartella_;
};

TEST_F(PuliziaScarti, ElencoDiUnBrano) {
    const std::string brano = Radice() + "Ballad_Files/";
    // Three of the six names qualify. Ballad_sf2.txt and the MP3 are not scrap, and Other_ch1.wav
    // is scrap of another song.
    for (const char* nome : {"Ballad_log_diagnosi.txt", "ballad_rapida2_log_diagnosi.txt", "Ballad_ch3.wav",
                             "Ballad_sf2.txt", "Other_ch1.wav", "Ballad_0.mp3"}) {
        Scrivi(brano + nome);
    }
    fs::create_directories(brano + "Ballad_ch4.wav");  // a folder is never listed
    // The link has a fitting name and a real file behind it, yet it is missing from the expected
    // list: links are passed over like folders.
    fs::create_symlink(brano + "Ballad_ch3.wav", brano + "Ballad_ch5.wav");
    TElencoFile elenco;
    // The base is given in capitals to show that case does not matter; the paths listed keep the
    // spelling found on disk.
    ElencaScartoBrano(brano, "BALLAD", elenco);
    EXPECT_EQ(Ordinato(elenco), (std::vector<std::string>{brano + "Ballad_ch3.wav", brano + "Ballad_log_diagnosi.txt",
                                                          brano + "ballad_rapida2_log_diagnosi.txt"}));
    TElencoFile vuoto;
    ElencaScartoBrano(Radice() + "manca/", "Ballad", vuoto);
    // An empty base matches nothing. It does not stand for "any song", which would list the whole
    // folder's scrap.
    ElencaScartoBrano(brano, "", vuoto);
    EXPECT_TRUE(vuoto.empty());
}

TEST_F(PuliziaScarti, ElencoDiUnaCartellaSoloNelleCartelleBrano) {
    Scrivi(Radice() + "Songs/Ballad_log_diagnosi.txt");                 // not a song folder
    Scrivi(Radice() + "Songs/Ballad_Files/Ballad_log_diagnosi.txt");    // listed
    Scrivi(Radice() + "Songs/Ballad_Files/Ballad.mid");                 // not scrap
    Scrivi(Radice() + "Songs/Ballad_Files/sotto/Ballad_ch1.wav");       // below a song folder
    Scrivi(Radice() + "Songs/.nascosta_Files/A_ch1.wav");               // hidden folder
    Scrivi(Radice() + "Songs/_files/A_ch1.wav");                        // name too short
    Scrivi(Radice() + "Songs/Rock_FILES/Altro_ch2.wav");                // any song
    // If the walk followed this link, the log in Ballad_Files would be listed a second time under
    // Link_Files.
    fs::create_directory_symlink(Radice() + "Songs/Ballad_Files", Radice() + "Songs/Link_Files");

    std::string profonda = Radice();
    for (int i = 1; i <= 12; ++i) profonda += "l" + std::to_string(i) + "/";
    Scrivi(profonda + "Tredici_Files/T_ch1.wav");  // a song folder 13 levels down: not visited

    TElencoFile elenco;
    // The folder is passed without its closing slash and the listed paths are still joined
    // properly; the depth test below passes one with the slash.
    ElencaScartoCartella(cartella_.percorso().string(), elenco);
    EXPECT_EQ(Ordinato(elenco),
              Ordinato({Radice() + "Songs/Ballad_Files/Ballad_log_diagnosi.txt",
                        Radice() + "Songs/Rock_FILES/Altro_ch2.wav"}));

    // Chosen at the song folder itself, its own files count.
    TElencoFile interno;
    ElencaScartoCartella(Radice() + "Songs/Ballad_Files", interno);
    // The WAV in "sotto" is absent here too: starting at the song folder does not open up the
    // folders below it.
    EXPECT_EQ(interno, (std::vector<std::string>{Radice() + "Songs/Ballad_Files/Ballad_log_diagnosi.txt"}));
}

TEST_F(PuliziaScarti, ProfonditaMassimaDelCammino) {
    // The chosen folder is depth 0; a song folder at depth 12 is walked, one at 13 is not.
    std::string cartella = Radice();
    // d1 to d11 take depths 1 to 11. A_Files is then at 12 and is listed, while d12 is itself at
    // 12, which puts B_Files at 13.
    for (int i = 1; i <= 11; ++i) cartella += "d" + std::to_string(i) + "/";
    Scrivi(cartella + "A_Files/A_ch1.wav");
    Scrivi(cartella + "d12/B_Files/B_ch1.wav");
    TElencoFile elenco;
    ElencaScartoCartella(Radice(), elenco);
    EXPECT_EQ(elenco, (std::vector<std::string>{cartella + "A_Files/A_ch1.wav"}));
}

TEST_F(PuliziaScarti, DimensioneEdEliminazione) {
    Scrivi(Radice() + "a", 1000);
    Scrivi(Radice() + "b", 24);
    // The third file does not exist. It adds no bytes, is not counted as deleted and is not a
    // failure either, so a file that vanishes between listing and deletion causes no complaint.
    const TElencoFile elenco = {Radice() + "a", Radice() + "b", Radice() + "manca"};
    EXPECT_EQ(DimensioneElenco(elenco), 1024);
    // Starting from -1 shows that the function writes the count itself, even when it is zero.
    int32_t falliti = -1;
    EXPECT_EQ(EliminaElenco(elenco, falliti), 2);
    EXPECT_EQ(falliti, 0);
    EXPECT_FALSE(fs::exists(Radice() + "a"));
}

TEST_F(PuliziaScarti, ComandoBranoCorrenteChiedeEdElimina) {
    const std::string midi = Radice() + "Ballad_rapida3.mid";
    Scrivi(midi);
    // The folder carries the full name of the MIDI, _rapida3 included, while the scrap inside has
    // the base "ballad". Both files must still count as belonging to the loaded song.
    const std::string brano = Radice() + "Ballad_rapida3_Files/";
    Scrivi(brano + "Ballad_log_diagnosi.txt", 2048);
    Scrivi(brano + "Ballad_ch1.wav", 1024);
    Scrivi(brano + "Ballad_sf2.txt");
    DialoghiFinti dialoghi;
    // One answer is enough, because the second dialog only reports the result.
    dialoghi.Risposte = {RispostaMessaggio::rmSi};
    PulisciLogBranoCorrente(midi, false);
    ASSERT_EQ(dialoghi.Chiamate.size(), 2U);
    // 2048 + 1024 bytes make the 3 KB. The one byte of _sf2.txt is in neither the count nor the
    // size.
    EXPECT_EQ(dialoghi.Chiamate[0].Testo,
              "Verranno eliminati 2 file (3 KB) da:\n" + brano +
                  "\n\nLog, tabelle, cache del preascolto, finestre di anteprima rapida e WAV temporanei. Le opzioni "
                  "del brano (_sf2.txt), i MIDI, gli MP3 e i video NON vengono toccati. Continuare?");
    EXPECT_EQ(dialoghi.Chiamate[1].Testo, "Eliminati 2 file (3 KB).");
    EXPECT_TRUE(fs::exists(brano + "Ballad_sf2.txt"));
    EXPECT_FALSE(fs::exists(brano + "Ballad_ch1.wav"));

    // Nothing left: the folder is named.
    PulisciLogBranoCorrente(midi, true);
    EXPECT_EQ(dialoghi.Chiamate.back().Testo, "No log or temporary files to delete in:\n" + brano);
    // A path made of spaces is treated as no MIDI at all.
    PulisciLogBranoCorrente("   ", true);
    EXPECT_EQ(dialoghi.Chiamate.back().Testo, "Load a MIDI first.");
}

TEST_F(PuliziaScarti, ComandoBranoCorrenteRifiutatoNonEliminaNulla) {
    const std::string midi = Radice() + "Ballad.mid";
    Scrivi(Radice() + "Ballad_Files/Ballad_ch1.wav");
    DialoghiFinti dialoghi;
    dialoghi.Risposte = {RispostaMessaggio::rmNo};
    PulisciLogBranoCorrente(midi, true);
    // After a refusal the question is the only dialog; no result is reported.
    ASSERT_EQ(dialoghi.Chiamate.size(), 1U);
    // The first 31 characters end just before the rest of the sentence, so the check does not
    // depend on the temporary folder's path.
    EXPECT_EQ(dialoghi.Chiamate[0].Testo.substr(0, 31), "1 files (0 KB) will be deleted ");
    EXPECT_TRUE(fs::exists(Radice() + "Ballad_Files/Ballad_ch1.wav"));
}

TEST_F(PuliziaScarti, ComandoCartellaConFileNonEliminabili) {
    Scrivi(Radice() + "Songs/Ballad_Files/Ballad_ch1.wav");
    Scrivi(Radice() + "Songs/Bloccato_Files/Bloccato_ch1.wav");
    DialoghiFinti dialoghi;
    // The folder searched is the one chosen in the dialog, not the missing one passed to the
    // command below.
    dialoghi.Percorsi = {Radice() + "Songs"};
    dialoghi.Risposte = {RispostaMessaggio::rmSi};
    const bool bloccabile = geteuid() != 0;
    // Deleting a file needs write permission on its folder, not on the file. Read and execute are
    // left so that the WAV can still be listed and counted.
    if (bloccabile) fs::permissions(Radice() + "Songs/Bloccato_Files", fs::perms::owner_read | fs::perms::owner_exec);
    PulisciLogInCartella(Radice() + "manca", true);
    // Write permission comes back before the assertions, since a failed ASSERT leaves the test at
    // once and would leave a locked folder behind.
    fs::permissions(Radice() + "Songs/Bloccato_Files", fs::perms::owner_all);
    // The choice of folder, the question and the result make three dialogs, whether or not the
    // deletion could be blocked.
    ASSERT_EQ(dialoghi.Chiamate.size(), 3U);
    EXPECT_EQ(dialoghi.Chiamate[0].Genere, "ScegliCartella");
    EXPECT_EQ(dialoghi.Chiamate[0].Titolo, "Folder to search for logs and temporary files (subfolders included)");
    if (bloccabile) {
        EXPECT_EQ(dialoghi.Chiamate[2].Testo, "1 files deleted (0 KB).\n1 files could not be deleted (in use?).");
    }

    // Cancelling the folder choice does nothing more.
    dialoghi.Chiamate.clear();
    PulisciLogInCartella("", false);
    // Only the choice itself is recorded: no question and no result follow it.
    ASSERT_EQ(dialoghi.Chiamate.size(), 1U);
    EXPECT_EQ(dialoghi.Chiamate[0].Titolo, "Cartella in cui cercare log e file temporanei (sottocartelle comprese)");
}

class PuliziaWav : public ::testing::Test {
protected:
    void SetUp() override {
        brano_ = cartella_.file("Ballad_Files");
        // Channels run from 1 to 16; the seventeenth WAV is there to show that the clean-up stops
        // at that bound.
        for (int n = 1; n <= 17; ++n) Scrivi(brano_ + "/Ballad_ch" + std::to_string(n) + ".wav");
        Scrivi(brano_ + "/Ballad_export_canali.ini");
        Scrivi(brano_ + "/Ballad_log_diagnosi.txt");
    }
    size_t Rimasti() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(brano_), fs::directory_iterator()));
    }
    CartellaTest cartella_;
    std::string brano_;
};

TEST_F(PuliziaWav, EliminaGliStemDopoLEsportazione) {
    Scrivi(brano_ + "/Ballad_0.MP3", 100);
    // The starting "x" must be gone afterwards, which shows that the list of failures is replaced
    // and not appended to.
    std::string nonEliminati = "x";
    // The result counts the 16 WAVs alone, although the .ini file is removed as well. The
    // extension in capitals is accepted, and the folder works with a closing slash here and
    // without one in the last call.
    EXPECT_EQ(PulisciWavCanaliEsportati(brano_ + "/", "Ballad", brano_ + "/Ballad_0.MP3", nonEliminati), 16);
    EXPECT_EQ(nonEliminati, "");
    EXPECT_TRUE(fs::exists(brano_ + "/Ballad_ch17.wav"));
    EXPECT_FALSE(fs::exists(brano_ + "/Ballad_export_canali.ini"));
    EXPECT_TRUE(fs::exists(brano_ + "/Ballad_log_diagnosi.txt"));
    // A repeated call finds nothing left to delete and returns 0, although the seventeenth WAV is
    // still there.
    EXPECT_EQ(PulisciWavCanaliEsportati(brano_, "Ballad", brano_ + "/Ballad_0.MP3", nonEliminati), 0);
}

TEST_F(PuliziaWav, NienteSenzaUnMp3ValidoNellaStessaCartella) {
    Scrivi(brano_ + "/vuoto.mp3", 0);
    Scrivi(brano_ + "/brano.wav", 10);
    Scrivi(cartella_.file("altrove/Ballad_0.mp3"), 10);
    Scrivi(brano_ + "/Ballad_0.mp3", 10);
    // Each case spoils one condition and keeps the others valid, so a result other than 0 points
    // to the check that failed. "../Ballad_Files/Ballad" leads back to the very same WAVs: the
    // base must be refused for containing a folder, because looking for the files would succeed.
    const struct {
        const char* caso;
        std::string cartella, base, mp3;
    } casi[] = {
        {"MP3 vuoto", brano_, "Ballad", brano_ + "/vuoto.mp3"},
        {"non MP3", brano_, "Ballad", brano_ + "/brano.wav"},
        {"altra cartella", brano_, "Ballad", cartella_.file("altrove/Ballad_0.mp3")},
        {"MP3 mancante", brano_, "Ballad", brano_ + "/manca.mp3"},
        {"base vuota", brano_, "", brano_ + "/Ballad_0.mp3"},
        {"base con cartella", brano_, "../Ballad_Files/Ballad", brano_ + "/Ballad_0.mp3"},
        {"base ..", brano_, "..", brano_ + "/Ballad_0.mp3"},
    };
    for (const auto& c : casi) {
        std::string nonEliminati;
        EXPECT_EQ(PulisciWavCanaliEsportati(c.cartella, c.base, c.mp3, nonEliminati), 0) << c.caso;
    }
    EXPECT_TRUE(fs::exists(brano_ + "/Ballad_ch1.wav"));
    EXPECT_TRUE(fs::exists(brano_ + "/Ballad_export_canali.ini"));
}

TEST_F(PuliziaWav, StemNonEliminabiliSonoNominati) {
    // Root ignores the folder's permissions, so the deletions would succeed and leave nothing to
    // name.
    if (geteuid() == 0) GTEST_SKIP() << "root deletes from a read-only folder";
    Scrivi(brano_ + "/Ballad_0.mp3", 10);
    fs::permissions(brano_, fs::perms::owner_read | fs::perms::owner_exec);
    std::string nonEliminati;
    const int32_t eliminati = PulisciWavCanaliEsportati(brano_, "Ballad", brano_ + "/Ballad_0.mp3", nonEliminati);
    // Restored before the checks, so that the folder can be removed whatever they find.
    fs::permissions(brano_, fs::perms::owner_all);
    EXPECT_EQ(eliminati, 0);
    // The names follow the channel order and are joined by "; ". Each of the first two takes 16
    // characters with its separator, hence 32.
    EXPECT_EQ(nonEliminati.substr(0, 32), "Ballad_ch1.wav; Ballad_ch2.wav; ");
    EXPECT_EQ(nonEliminati.substr(nonEliminati.size() - 37), "Ballad_ch16.wav; Ballad_export_canali.ini");
}

}  // namespace
