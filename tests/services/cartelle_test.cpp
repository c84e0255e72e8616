/*
 * Exercises the choice of the user's home, music, data, log and settings paths by building small
 * home folders on disk and comparing the answers. The fixture points HOME at a temporary folder,
 * so the tests work on real files there. The data, log and settings answers are kept for the whole
 * run and AzzeraCartelleZor drops them, so a test that changes the disk and wants a new answer
 * must call it first; the call also stands for the start of the next run. Home and music are
 * looked up again on each request.
 */
#include "services/cartelle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

void Scrivi(const std::string& percorso, const std::string& testo) {
    fs::create_directories(fs::path(percorso).parent_path());
    std::ofstream(percorso, std::ios::binary) << testo;
}

// A file of the given size whose last change lies the given number of hours back.
void FileDatato(const std::string& percorso, std::uintmax_t dimensione, int oreFa) {
    // resize_file needs an existing file, and resizing changes the last write time, so the date
    // has to be set last.
    Scrivi(percorso, "");
    fs::resize_file(percorso, dimensione);
    fs::last_write_time(percorso, fs::file_time_type::clock::now() - std::chrono::hours(oreFa));
}

// Points HOME at a fresh folder (no XDG configuration of its own) and forgets the folders
// kept for the run, before and after each test.
class CartelleZor : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* nome : {"HOME", "XDG_CONFIG_HOME"}) {
            const char* valore = std::getenv(nome);
            // An unset variable is kept as nullopt, apart from one set to an empty text, so that
            // TearDown can unset it again instead of leaving it empty.
            salvati_.emplace_back(nome, valore ? std::optional<std::string>(valore) : std::nullopt);
        }
        setenv("HOME", casa_.percorso().c_str(), 1);
        // Without this variable the XDG settings are looked up in .config under HOME, where
        // MusicFolderChoice writes its user-dirs.dirs.
        unsetenv("XDG_CONFIG_HOME");
        // The expected folder answers end in a slash, so file names can be appended to home_
        // directly.
        home_ = casa_.percorso().string() + "/";
        AzzeraCartelleZor();
    }
    void TearDown() override {
        for (const auto& [nome, valore] : salvati_) {
            if (valore) {
                setenv(nome.c_str(), valore->c_str(), 1);
            } else {
                unsetenv(nome.c_str());
            }
        }
        // The reset comes after the variables are restored, so no answer based on the temporary
        // home reaches a later test.
        AzzeraCartelleZor();
    }

    CartellaTest casa_;
    std::string home_;
    std::vector<std::pair<std::string, std::optional<std::string>>> salvati_;
};

// Both files break a limit that LogPurgeByAgeAndSizeOncePerRun checks: one is 40 days old against
// 30, the other has 4194304 bytes against 3145728. They must survive because here the log folder
// is the home folder itself.
TEST_F(CartelleZor, WithoutMusicFolderEverythingStaysInHomeAndNothingIsPurged) {
    FileDatato(home_ + "vecchio.log", 10, 24 * 40);
    FileDatato(home_ + "grande.log", 4 * 1048576, 1);

    EXPECT_EQ(SuffissoSistema(), "lin");
    EXPECT_EQ(CartellaHomeUtente(), home_);
    EXPECT_EQ(CartellaMusicaUtente(), "");
    EXPECT_EQ(CartellaDatiZor(), home_);
    EXPECT_EQ(CartellaLogZor(), home_);
    // The settings file has no system suffix in home; inside the data folder it is
    // tobrisa_lin.ini.
    EXPECT_EQ(PercorsoIniPrincipale(), home_ + "tobrisa.ini");
    EXPECT_TRUE(fs::exists(home_ + "vecchio.log"));
    EXPECT_TRUE(fs::exists(home_ + "grande.log"));
}

TEST_F(CartelleZor, MusicFolderChoice) {
    fs::create_directories(home_ + "Musica");
    EXPECT_EQ(CartellaMusicaUtente(), home_ + "Musica/");
    fs::create_directories(home_ + "Music");
    EXPECT_EQ(CartellaMusicaUtente(), home_ + "Music/");  // Music wins over Musica

    // The XDG music folder comes first; one pointed at home itself means "disabled".
    fs::create_directories(home_ + "Brani");
    Scrivi(home_ + ".config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Brani\"\n");
    EXPECT_EQ(CartellaMusicaUtente(), home_ + "Brani/");
    // The value resolves to home itself, so the choice falls through to Music although the XDG
    // file is still there.
    Scrivi(home_ + ".config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/\"\n");
    EXPECT_EQ(CartellaMusicaUtente(), home_ + "Music/");
}

TEST_F(CartelleZor, DataFolderInMusicIsMadeAndProvedWritable) {
    fs::create_directories(home_ + "Music");
    const std::string dati = home_ + "Music/Tobrisa/";
    EXPECT_EQ(CartellaDatiZor(), dati);
    EXPECT_TRUE(fs::is_directory(dati));
    // This is the probe file that tests whether the folder can be written; it must not be left
    // behind.
    EXPECT_FALSE(fs::exists(dati + ".prova_scrittura.tmp"));
    EXPECT_EQ(CartellaLogZor(), dati + "log/");
    EXPECT_TRUE(fs::is_directory(dati + "log"));
    EXPECT_EQ(PercorsoIniPrincipale(), dati + "tobrisa_lin.ini");
    EXPECT_FALSE(fs::exists(dati + "tobrisa_lin.ini"));  // nothing to copy
}

TEST_F(CartelleZor, RefusedDataFolderFallsBackToHome) {
    // "Tobrisa" cannot be made: a file has its name.
    Scrivi(home_ + "Music/Tobrisa", "x");
    EXPECT_EQ(CartellaDatiZor(), home_);
    EXPECT_EQ(PercorsoIniPrincipale(), home_ + "tobrisa.ini");
    EXPECT_EQ(CartellaLogZor(), home_);

    // The folder exists but the probe file cannot be written.
    AzzeraCartelleZor();
    // The earlier refusal is kept for the run, so without the reset just above, the second case
    // would only repeat the first answer.
    fs::remove(home_ + "Music/Tobrisa");
    // A folder with the probe's name blocks the write even for a root user, whom permission bits
    // would not stop.
    fs::create_directories(home_ + "Music/Tobrisa/.prova_scrittura.tmp");
    EXPECT_EQ(CartellaDatiZor(), home_);
}

TEST_F(CartelleZor, LogFolderThatCannotBeMadeIsTheDataFolder) {
    // Scrivi makes Music/Tobrisa as the parent, so the data folder is usable and only its log
    // subfolder is blocked.
    Scrivi(home_ + "Music/Tobrisa/log", "not a folder");
    EXPECT_EQ(CartellaLogZor(), home_ + "Music/Tobrisa/");
    EXPECT_TRUE(fs::exists(home_ + "Music/Tobrisa/log"));
}

TEST_F(CartelleZor, LogPurgeByAgeAndSizeOncePerRun) {
    const std::string log = home_ + "Music/Tobrisa/log/";
    const std::uintmax_t kLimite = 3145728;
    // The age limit is 30 days, or 720 hours. The files are 721 and 719 hours old, and the hour of
    // margin keeps the time the test takes from mattering.
    FileDatato(log + "vecchio.log", 10, 24 * 30 + 1);
    FileDatato(log + "recente.log", 10, 24 * 30 - 1);
    // At 10 days, age cannot remove these two, so size alone decides: 3145728 bytes stay, 3145729
    // go.
    FileDatato(log + "al_limite.log", kLimite, 24 * 10);
    FileDatato(log + "troppo_grande.log", kLimite + 1, 24 * 10);
    FileDatato(log + "sotto/vecchissimo.log", kLimite + 1, 24 * 90);

    EXPECT_EQ(CartellaLogZor(), log);
    EXPECT_FALSE(fs::exists(log + "vecchio.log"));
    EXPECT_TRUE(fs::exists(log + "recente.log"));
    EXPECT_TRUE(fs::exists(log + "al_limite.log"));
    EXPECT_FALSE(fs::exists(log + "troppo_grande.log"));
    EXPECT_TRUE(fs::exists(log + "sotto/vecchissimo.log"));  // not recursive

    // Later requests of the same run purge nothing; the next run does.
    fs::resize_file(log + "al_limite.log", kLimite + 1);
    EXPECT_EQ(CartellaLogZor(), log);
    EXPECT_TRUE(fs::exists(log + "al_limite.log"));
    AzzeraCartelleZor();
    EXPECT_EQ(CartellaLogZor(), log);
    EXPECT_FALSE(fs::exists(log + "al_limite.log"));
}

TEST_F(CartelleZor, LegacySettingsFileIsCopiedOnceAndKept) {
    fs::create_directories(home_ + "Music");
    // CRLF line ends and a two-byte UTF-8 letter would show any text conversion; the copy must
    // match byte for byte.
    const std::string vecchio = "[Impostazioni]\r\nLingua=EN\r\n\xC3\xA8\r\n";
    Scrivi(home_ + "tobrisa.ini", vecchio);
    const std::string nuovo = home_ + "Music/Tobrisa/tobrisa_lin.ini";

    EXPECT_EQ(PercorsoIniPrincipale(), nuovo);
    EXPECT_EQ(Leggi(nuovo), vecchio);
    EXPECT_EQ(Leggi(home_ + "tobrisa.ini"), vecchio);

    // A later run keeps the settings it has.
    Scrivi(nuovo, "[Impostazioni]\nLingua=IT\n");
    AzzeraCartelleZor();
    EXPECT_EQ(PercorsoIniPrincipale(), nuovo);
    EXPECT_EQ(Leggi(nuovo), "[Impostazioni]\nLingua=IT\n");
}

TEST_F(CartelleZor, AnswersAreKeptForTheRun) {
    fs::create_directories(home_ + "Music");
    const std::string dati = CartellaDatiZor();
    const std::string log = CartellaLogZor();
    const std::string ini = PercorsoIniPrincipale();

    // With the folder deleted and HOME moved, any answer worked out again would differ from the
    // kept one.
    fs::remove_all(home_ + "Music");
    CartellaTest altraCasa;
    setenv("HOME", altraCasa.percorso().c_str(), 1);
    EXPECT_EQ(CartellaDatiZor(), dati);
    EXPECT_EQ(CartellaLogZor(), log);
    EXPECT_EQ(PercorsoIniPrincipale(), ini);
    EXPECT_EQ(CartellaHomeUtente(), altraCasa.percorso().string() + "/");  // not kept
}

}  // namespace
