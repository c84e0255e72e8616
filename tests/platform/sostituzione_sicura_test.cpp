#include "platform/sostituzione_sicura.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/cartella_temp.h"

namespace {

// As root no permission stops a rename, so the step that moves the new file into place is
// made to fail here: while set, renames onto this path fail with EIO.
std::string renameVietatoVerso;
bool vietaAncheIlRipristino = false;

}  // namespace

extern "C" int rename(const char* da, const char* a) noexcept {
    using Rename = int (*)(const char*, const char*);
    static const auto vera = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const bool dallaParte = std::string_view(da).ends_with(".zor-part");
    if (!renameVietatoVerso.empty() && renameVietatoVerso == a && (dallaParte || vietaAncheIlRipristino)) {
        errno = EIO;
        return -1;
    }
    return vera(da, a);
}

namespace {

using platform::SostituisciFileConFile;
using platform::SostituisciFileConTesto;

class SostituzioneSicura : public ::testing::Test {
protected:
    void SetUp() override {
        cartella_ = platform::CartellaTemporanea() + "sostituzione_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        std::filesystem::remove_all(cartella_);
        std::filesystem::create_directories(cartella_);
        destinazione_ = cartella_ + "brano_0.mp3";
    }
    void TearDown() override {
        renameVietatoVerso.clear();
        vietaAncheIlRipristino = false;
    }

    static void Scrivi(const std::string& percorso, const std::string& testo) {
        std::ofstream(percorso, std::ios::binary) << testo;
    }
    static std::string Leggi(const std::string& percorso) {
        std::ifstream f(percorso, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::set<std::string> Nomi() const {
        std::set<std::string> nomi;
        for (const auto& voce : std::filesystem::directory_iterator(cartella_)) nomi.insert(voce.path().filename());
        return nomi;
    }

    std::string cartella_;
    std::string destinazione_;
    std::string messaggio_;
};

TEST_F(SostituzioneSicura, ReplacesAndLeavesOnlyTheDestination) {
    Scrivi(destinazione_, "vecchio");
    ASSERT_TRUE(SostituisciFileConTesto(destinazione_, std::string("nuovo\0bytes", 11), messaggio_)) << messaggio_;
    EXPECT_EQ(Leggi(destinazione_), std::string("nuovo\0bytes", 11));
    EXPECT_EQ(Nomi(), std::set<std::string>{"brano_0.mp3"});
    EXPECT_TRUE(messaggio_.empty());

    std::filesystem::remove(destinazione_);
    ASSERT_TRUE(SostituisciFileConTesto(destinazione_, "primo", messaggio_)) << messaggio_;
    EXPECT_EQ(Leggi(destinazione_), "primo");
    EXPECT_EQ(Nomi(), std::set<std::string>{"brano_0.mp3"});
}

TEST_F(SostituzioneSicura, FailedMoveIntoPlaceRestoresTheOldFile) {
    Scrivi(destinazione_, "vecchio");
    renameVietatoVerso = destinazione_;
    EXPECT_FALSE(SostituisciFileConTesto(destinazione_, "nuovo", messaggio_));
    EXPECT_NE(messaggio_.find(destinazione_), std::string::npos) << messaggio_;
    EXPECT_EQ(Leggi(destinazione_), "vecchio");
    EXPECT_EQ(Nomi(), std::set<std::string>{"brano_0.mp3"});
}

TEST_F(SostituzioneSicura, KeepsAndNamesTheBackupWhenEvenTheRestoreFails) {
    Scrivi(destinazione_, "vecchio");
    renameVietatoVerso = destinazione_;
    vietaAncheIlRipristino = true;
    EXPECT_FALSE(SostituisciFileConTesto(destinazione_, "nuovo", messaggio_));
    const auto nomi = Nomi();
    ASSERT_EQ(nomi.size(), 1U);
    const std::string backup = *nomi.begin();
    EXPECT_EQ(backup.rfind("brano_0.mp3.zor-backup-", 0), 0U) << backup;
    EXPECT_EQ(Leggi(cartella_ + backup), "vecchio");
    EXPECT_NE(messaggio_.find(backup), std::string::npos) << messaggio_;
}

TEST_F(SostituzioneSicura, FailedBackupLeavesTheOldFileAlone) {
    // The part name still fits in a file name, the backup name with its tick count does not.
    const std::string lungo = cartella_ + std::string(246, 'x');
    Scrivi(lungo, "vecchio");
    EXPECT_FALSE(SostituisciFileConTesto(lungo, "nuovo", messaggio_));
    EXPECT_FALSE(messaggio_.empty());
    EXPECT_EQ(Leggi(lungo), "vecchio");
    EXPECT_EQ(Nomi(), std::set<std::string>{std::string(246, 'x')});
}

TEST_F(SostituzioneSicura, RefusesToReplaceAFolder) {
    std::filesystem::create_directories(destinazione_);
    Scrivi(destinazione_ + "/dentro.txt", "da tenere");
    Scrivi(cartella_ + "pronto.wav", "nuovo");
    EXPECT_FALSE(SostituisciFileConTesto(destinazione_, "nuovo", messaggio_));
    EXPECT_FALSE(messaggio_.empty());
    EXPECT_FALSE(SostituisciFileConFile(destinazione_, cartella_ + "pronto.wav", messaggio_));
    EXPECT_EQ(Leggi(destinazione_ + "/dentro.txt"), "da tenere");
    EXPECT_EQ(Nomi(), (std::set<std::string>{"brano_0.mp3", "pronto.wav"}));
}

TEST_F(SostituzioneSicura, MovesAReadyFileIntoPlace) {
    Scrivi(destinazione_, "vecchio");
    Scrivi(cartella_ + "pronto.wav", "nuovo");
    ASSERT_TRUE(SostituisciFileConFile(destinazione_, cartella_ + "pronto.wav", messaggio_)) << messaggio_;
    EXPECT_EQ(Leggi(destinazione_), "nuovo");
    EXPECT_EQ(Nomi(), std::set<std::string>{"brano_0.mp3"});
}

TEST_F(SostituzioneSicura, GivesTheReadyFileBackOnFailure) {
    Scrivi(destinazione_, "vecchio");
    Scrivi(cartella_ + "pronto.wav", "nuovo");
    renameVietatoVerso = destinazione_;
    EXPECT_FALSE(SostituisciFileConFile(destinazione_, cartella_ + "pronto.wav", messaggio_));
    EXPECT_EQ(Leggi(destinazione_), "vecchio");
    EXPECT_EQ(Leggi(cartella_ + "pronto.wav"), "nuovo");
    EXPECT_EQ(Nomi(), (std::set<std::string>{"brano_0.mp3", "pronto.wav"}));

    renameVietatoVerso.clear();
    EXPECT_FALSE(SostituisciFileConFile(destinazione_, cartella_ + "manca.wav", messaggio_));
    EXPECT_FALSE(messaggio_.empty());
    EXPECT_EQ(Leggi(destinazione_), "vecchio");
}

TEST_F(SostituzioneSicura, CopiesAReadyFileFromAnotherFileSystem) {
    struct stat qui {}, altrove {};
    const std::string fuori = "/dev/shm/tobrisa_sostituzione_" + std::to_string(::getpid()) + ".wav";
    Scrivi(fuori, std::string(300000, 'a'));
    if (::stat(cartella_.c_str(), &qui) != 0 || ::stat(fuori.c_str(), &altrove) != 0 || qui.st_dev == altrove.st_dev) {
        std::filesystem::remove(fuori);
        GTEST_SKIP() << "no second file system to copy from";
    }
    Scrivi(destinazione_, "vecchio");
    ASSERT_TRUE(SostituisciFileConFile(destinazione_, fuori, messaggio_)) << messaggio_;
    EXPECT_EQ(Leggi(destinazione_), std::string(300000, 'a'));
    EXPECT_FALSE(std::filesystem::exists(fuori));
    EXPECT_EQ(Nomi(), std::set<std::string>{"brano_0.mp3"});
}

}  // namespace
