/*
 * Checks where the program looks for the home, music, data, configuration, executable and resource
 * folders. The fixture points HOME at a folder made for the test and clears the XDG variables, so
 * the defaults apply until a test sets something else. The music folder also depends on
 * user-dirs.dirs, which is looked up in the configuration folder. The environment belongs to the
 * whole process, so the old values go back after each test.
 */
#include "platform/cartelle_sistema.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/cartella_temp.h"

namespace {

using namespace platform;

// Sets environment variables for one test and puts the old values back afterwards.
class CartelleSistema : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* nome : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* valore = std::getenv(nome);
            // An unset variable is stored as nullopt and not as an empty string, so that TearDown
            // can unset it again instead of leaving it defined but empty.
            salvati_.emplace_back(nome, valore ? std::optional<std::string>(valore) : std::nullopt);
        }
        home_ = platform::CartellaTemporanea() + "casa_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an earlier test of the same name may have left, since an old user-dirs.dirs
        // would change the music folder.
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_ + "/.config");
        setenv("HOME", home_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        for (const auto& [nome, valore] : salvati_) {
            if (valore) {
                setenv(nome.c_str(), valore->c_str(), 1);
            } else {
                unsetenv(nome.c_str());
            }
        }
    }
    void ScriviUserDirs(const std::string& cartella, const std::string& testo) {
        std::filesystem::create_directories(cartella);
        // Opening the stream truncates the file, so each call replaces the earlier text and its
        // lines do not add up.
        std::ofstream(cartella + "/user-dirs.dirs") << testo;
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> salvati_;
    std::string home_;
};

TEST_F(CartelleSistema, DefaultsUnderHome) {
    EXPECT_EQ(CartellaHome(), home_);
    EXPECT_EQ(CartellaMusica(), home_ + "/Music");
    EXPECT_EQ(CartellaDatiUtente(), home_ + "/.local/share");
    EXPECT_EQ(CartellaConfigurazioneUtente(), home_ + "/.config");

    setenv("HOME", (home_ + "/").c_str(), 1);
    EXPECT_EQ(CartellaHome(), home_);
    unsetenv("HOME");
    EXPECT_FALSE(CartellaHome().empty());  // from the password entry
}

TEST_F(CartelleSistema, XdgVariablesWinWhenAbsolute) {
    setenv("XDG_DATA_HOME", "/srv/dati/", 1);
    setenv("XDG_CONFIG_HOME", (home_ + "/conf").c_str(), 1);
    EXPECT_EQ(CartellaDatiUtente(), "/srv/dati");
    EXPECT_EQ(CartellaConfigurazioneUtente(), home_ + "/conf");
    // A relative path and an empty value both count as not set, so the defaults under HOME return.
    setenv("XDG_DATA_HOME", "relativa", 1);
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(CartellaDatiUtente(), home_ + "/.local/share");
    EXPECT_EQ(CartellaConfigurazioneUtente(), home_ + "/.config");
}

TEST_F(CartelleSistema, MusicFolderFromUserDirs) {
    ScriviUserDirs(home_ + "/.config",
                   "# written by xdg-user-dirs-update\n"
                   "XDG_DESKTOP_DIR=\"$HOME/Scrivania\"\n"
                   "XDG_MUSIC_DIR=\"$HOME/Musica\"\n");
    EXPECT_EQ(CartellaMusica(), home_ + "/Musica");

    // One line covers several rules: leading spaces are accepted, escaped quotes are unescaped and
    // the trailing slash is dropped.
    ScriviUserDirs(home_ + "/.config", "XDG_MUSIC_DIR=\"$HOME/Musica\"\n  XDG_MUSIC_DIR=\"/dati/La \\\"mia\\\" musica/\"\n");
    EXPECT_EQ(CartellaMusica(), "/dati/La \"mia\" musica");  // the last line wins

    ScriviUserDirs(home_ + "/.config", "XDG_MUSIC_DIR=\"$HOME/\"\n");
    EXPECT_EQ(CartellaMusica(), home_);

    // The three lines fail for different reasons: a relative path, a variable that merely starts
    // with HOME, and a value without quotes.
    ScriviUserDirs(home_ + "/.config", "XDG_MUSIC_DIR=\"Musica\"\nXDG_MUSIC_DIR=\"$HOMEX/m\"\nXDG_MUSIC_DIR=$HOME/m\n");
    EXPECT_EQ(CartellaMusica(), home_ + "/Music");  // no line of the supported forms

    ScriviUserDirs(home_ + "/altra", "XDG_MUSIC_DIR=\"$HOME/DaAltra\"\n");
    setenv("XDG_CONFIG_HOME", (home_ + "/altra").c_str(), 1);
    EXPECT_EQ(CartellaMusica(), home_ + "/DaAltra");
}

TEST_F(CartelleSistema, ExecutableAndResourceFolders) {
    const std::filesystem::path bin = std::filesystem::path(TOBRISA_BUILD_DIR) / "bin";
    // Both sides are made canonical so that symbolic links in the build path do not make equal
    // folders look different.
    EXPECT_EQ(std::filesystem::weakly_canonical(CartellaEseguibile()), std::filesystem::weakly_canonical(bin));
    EXPECT_NE(CartellaEseguibile().back(), '/');
    EXPECT_EQ(CartellaRisorse(), (std::filesystem::path(CartellaEseguibile()).parent_path() / "share" / "tobrisa").string());
}

}  // namespace
