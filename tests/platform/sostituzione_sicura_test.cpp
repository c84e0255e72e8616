/*
 * Exercises crash-safe file replacement against real folders, checking after each save both the
 * destination's contents and the full list of names left beside it. A rename defined here takes
 * the place of the C library's for the whole test program, and two globals tell it which moves to
 * refuse. The fixture gives each test its own folder and clears those globals afterwards. Failures
 * are produced by refused renames, names that are too long, folders in the way and missing
 * sources. Interruptions are produced by killing a child process in the middle of its saves.
 */
#include "platform/sostituzione_sicura.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/cartella_temp.h"
#include "support/file_temp.h"

namespace {

// As root no permission stops a rename, so the step that moves the new file into place is
// made to fail here: while set, renames onto this path fail with EIO.
std::string renameVietatoVerso;
// Has an effect only while renameVietatoVerso is set: it widens the refusal from .zor-part sources
// to every source, so moving a backup back onto the path fails as well.
bool vietaAncheIlRipristino = false;

}  // namespace

// A definition in the executable is found before the one in the shared C library, so calls from
// the code under test land here too. It has to keep the C name and signature for that to work.
extern "C" int rename(const char* da, const char* a) noexcept {
    using Rename = int (*)(const char*, const char*);
    // RTLD_NEXT looks for the next rename after this one in the search order, which is the real
    // one. Calling rename by name would come straight back here and recurse. The static keeps the
    // result, so the lookup runs once.
    static const auto vera = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    // The suffix tells the move of new contents from the move of a backup, which lets a test
    // refuse the first and allow the second.
    const bool dallaParte = std::string_view(da).ends_with(".zor-part");
    // The target is compared as plain text, so a test must set exactly the spelling that the code
    // under test passes to rename.
    if (!renameVietatoVerso.empty() && renameVietatoVerso == a && (dallaParte || vietaAncheIlRipristino)) {
        // Callers see an ordinary failure: -1 with errno set and both files untouched.
        errno = EIO;
        return -1;
    }
    return vera(da, a);
}

namespace {

using platform::SostituisciFileConFile;
using platform::SostituisciFileConTesto;

// Paths are built by plain concatenation, so cartella_ must end with a slash. Tests that compare
// Nomi() with an exact set would notice any helper file left behind.
class SostituzioneSicura : public ::testing::Test {
protected:
    void SetUp() override {
        cartella_ = platform::CartellaTemporanea() + "sostituzione_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // An earlier run that was stopped may have left files here, and they would show up in the
        // name comparisons.
        std::filesystem::remove_all(cartella_);
        std::filesystem::create_directories(cartella_);
        destinazione_ = cartella_ + "brano_0.mp3";
    }
    void TearDown() override {
        // The globals outlive the fixture object, so a refusal left on would carry over into the
        // next test run in this process.
        renameVietatoVerso.clear();
        vietaAncheIlRipristino = false;
    }

    static void Scrivi(const std::string& percorso, const std::string& testo) {
        // The stream is a temporary, closed at the end of the statement, so the bytes can be read
        // by whatever comes next.
        std::ofstream(percorso, std::ios::binary) << testo;
    }
    static std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }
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
    // The length is given because a construction from the literal alone would stop at the zero
    // byte: 5 letters, the zero and 5 more letters make 11.
    ASSERT_TRUE(SostituisciFileConTesto(destinazione_, std::string("nuovo\0bytes", 11), messaggio_)) << messaggio_;
    EXPECT_EQ(Leggi(destinazione_), std::string("nuovo\0bytes", 11));
    EXPECT_EQ(Nomi(), std::set<std::string>{"brano_0.mp3"});
    EXPECT_TRUE(messaggio_.empty());

    // The second half saves with no old file in place, where there is nothing to back up.
    std::filesystem::remove(destinazione_);
    ASSERT_TRUE(SostituisciFileConTesto(destinazione_, "primo", messaggio_)) << messaggio_;
    EXPECT_EQ(Leggi(destinazione_), "primo");
    EXPECT_EQ(Nomi(), std::set<std::string>{"brano_0.mp3"});
}

TEST_F(SostituzioneSicura, FailedMoveIntoPlaceRestoresTheOldFile) {
    Scrivi(destinazione_, "vecchio");
    // Only the move of the .zor-part file is refused here, so a backup can still be renamed back
    // onto the destination.
    renameVietatoVerso = destinazione_;
    EXPECT_FALSE(SostituisciFileConTesto(destinazione_, "nuovo", messaggio_));
    EXPECT_NE(messaggio_.find(destinazione_), std::string::npos) << messaggio_;
    EXPECT_EQ(Leggi(destinazione_), "vecchio");
    EXPECT_EQ(Nomi(), std::set<std::string>{"brano_0.mp3"});
}

TEST_F(SostituzioneSicura, OldFileKeepsItsNameWhenEveryRenameOntoItFails) {
    Scrivi(destinazione_, "vecchio");
    renameVietatoVerso = destinazione_;
    // No rename can bring the old file back now, so the old contents must still be found under
    // this name without the help of one.
    vietaAncheIlRipristino = true;
    EXPECT_FALSE(SostituisciFileConTesto(destinazione_, "nuovo", messaggio_));
    EXPECT_NE(messaggio_.find(destinazione_), std::string::npos) << messaggio_;
    EXPECT_EQ(Leggi(destinazione_), "vecchio");
    EXPECT_EQ(Nomi(), std::set<std::string>{"brano_0.mp3"});
}

// A child saves the same small file over and over and is killed at a random moment, a
// thousand times: every time the destination must still hold one whole version.
TEST_F(SostituzioneSicura, KillAtAnyMomentLeavesAWholeFile) {
    // On a RAM file system fsync costs nothing, so the kills fall on the renames often.
    struct stat info {};
    const bool ram = ::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode);
    // The process id keeps two runs at the same time out of each other's folder in the shared
    // /dev/shm.
    const std::string cartella = ram ? "/dev/shm/tobrisa_uccisioni_" + std::to_string(::getpid()) + "/" : cartella_;
    std::filesystem::create_directories(cartella);
    const std::string file = cartella + "impostazioni.ini";
    // The versions differ in both letter and length, so a cut or mixed file matches neither: 64
    // bytes of the longer one are still all 'b'.
    const std::string versioni[2] = {std::string(64, 'a'), std::string(96, 'b')};
    Scrivi(file, versioni[0]);

    // One save's duration, so that the kills spread over a few whole saves.
    const auto inizio = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(SostituisciFileConTesto(file, versioni[i % 2], messaggio_)) << messaggio_;
    const auto giro = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inizio) / 20;
    std::mt19937 caso(20240607);
    // The upper limit is three average saves: at 200 microseconds a save the kill falls between 0
    // and 600. The max keeps the range from shrinking to zero when the average rounds down to 0.
    std::uniform_int_distribution<int64_t> attesa(0, 3 * std::max<int64_t>(giro.count(), 1));

    for (int uccisione = 0; uccisione < 1000; ++uccisione) {
        // The pipe makes the parent wait until the child is running, so the random delay is not
        // used up by the start of the process.
        int pronto[2];
        ASSERT_EQ(::pipe(pronto), 0);
        const pid_t figlio = ::fork();
        ASSERT_GE(figlio, 0);
        if (figlio == 0) {
            ::close(pronto[0]);
            std::string messaggio;
            // _exit leaves without running the exit handlers and buffered output copied from the
            // parent, which would otherwise appear twice.
            if (::write(pronto[1], "x", 1) != 1) ::_exit(1);
            // The loop has no end, so the child can't fall through into the rest of the test;
            // SIGKILL stops it.
            for (size_t n = 0;; ++n) SostituisciFileConTesto(file, versioni[n % 2], messaggio);
        }
        ::close(pronto[1]);
        char c = 0;
        // The parent has closed its own write end by now, so a child that died before writing
        // gives end of file and a failed check instead of a wait without end.
        ASSERT_EQ(::read(pronto[0], &c, 1), 1);
        ::close(pronto[0]);
        ::usleep(static_cast<useconds_t>(attesa(caso)));
        ::kill(figlio, SIGKILL);
        // Reading has to wait until the child is really gone, or a save still running could change
        // the file. It also reaps the process, so a thousand rounds don't pile up zombies.
        ASSERT_EQ(::waitpid(figlio, nullptr, 0), figlio);
        const std::string letto = Leggi(file);
        ASSERT_TRUE(letto == versioni[0] || letto == versioni[1]) << "kill " << uccisione << " left \"" << letto << "\"";
    }
    // The next save clears what the kills left beside the file.
    ASSERT_TRUE(SostituisciFileConTesto(file, "fine", messaggio_)) << messaggio_;
    // Nomi() lists cartella_, which is not the folder in use when the test runs in /dev/shm.
    std::set<std::string> nomi;
    for (const auto& voce : std::filesystem::directory_iterator(cartella)) nomi.insert(voce.path().filename());
    EXPECT_EQ(nomi, std::set<std::string>{"impostazioni.ini"});
    if (ram) std::filesystem::remove_all(cartella);
}

TEST_F(SostituzioneSicura, LeftoverBackupsAreRestoredOrDeleted) {
    struct Caso {
        const char* nome;
        const char* destinazione;  // nullptr: missing
        std::vector<std::pair<std::string, std::string>> avanzi;  // file name, contents
        bool ripristino;
        std::string atteso;                // the destination afterwards
        std::set<std::string> restano;     // every name in the folder afterwards
    };
    // The numbers 9 and 120 tell numeric from text order: as text "9" sorts after "120", and the
    // older backup would win. A suffix that is not a number, or another file's name, must not be
    // taken for a backup of this destination.
    const Caso casi[] = {
        {"missing destination, one backup", nullptr, {{"brano_0.mp3.zor-backup-17", "salvato"}}, true, "salvato",
         {"brano_0.mp3"}},
        {"missing destination, the newest backup wins", nullptr,
         {{"brano_0.mp3.zor-backup-9", "vecchio"}, {"brano_0.mp3.zor-backup-120", "recente"}}, true, "recente",
         {"brano_0.mp3"}},
        {"destination in place", "attuale", {{"brano_0.mp3.zor-backup-5", "scarto"}}, false, "attuale", {"brano_0.mp3"}},
        {"other files stay", nullptr,
         {{"brano_0.mp3.zor-backup-x", "non mio"}, {"brano_1.mp3.zor-backup-3", "altro brano"}}, false, "",
         {"brano_0.mp3.zor-backup-x", "brano_1.mp3.zor-backup-3"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        std::filesystem::remove_all(cartella_);
        std::filesystem::create_directories(cartella_);
        if (c.destinazione != nullptr) Scrivi(destinazione_, c.destinazione);
        for (const auto& [nome, testo] : c.avanzi) Scrivi(cartella_ + nome, testo);
        // True means that a backup was put back. With the destination in place the result is false
        // even though the stale backup is deleted.
        EXPECT_EQ(platform::RecuperaSostituzioniInterrotte(destinazione_), c.ripristino);
        // An empty atteso stands for a destination that must not exist, which the comparison of
        // names below covers.
        if (!c.atteso.empty()) {
            EXPECT_EQ(Leggi(destinazione_), c.atteso);
        }
        EXPECT_EQ(Nomi(), c.restano);
    }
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
    // The folder takes the destination's own name and has a file inside, so both its survival and
    // that of its contents can be checked.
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
    // The ready file is moved, not copied: its old name must be gone.
    EXPECT_EQ(Nomi(), std::set<std::string>{"brano_0.mp3"});
}

TEST_F(SostituzioneSicura, GivesTheReadyFileBackOnFailure) {
    Scrivi(destinazione_, "vecchio");
    Scrivi(cartella_ + "pronto.wav", "nuovo");
    // A rename straight from pronto.wav would be let through, so the failure expected below relies
    // on the ready file first taking a .zor-part name. It must then get its own name back.
    renameVietatoVerso = destinazione_;
    EXPECT_FALSE(SostituisciFileConFile(destinazione_, cartella_ + "pronto.wav", messaggio_));
    EXPECT_EQ(Leggi(destinazione_), "vecchio");
    EXPECT_EQ(Leggi(cartella_ + "pronto.wav"), "nuovo");
    EXPECT_EQ(Nomi(), (std::set<std::string>{"brano_0.mp3", "pronto.wav"}));

    // With renames working again, the missing source is the only reason left for the next call to
    // fail.
    renameVietatoVerso.clear();
    EXPECT_FALSE(SostituisciFileConFile(destinazione_, cartella_ + "manca.wav", messaggio_));
    EXPECT_FALSE(messaggio_.empty());
    EXPECT_EQ(Leggi(destinazione_), "vecchio");
}

TEST_F(SostituzioneSicura, CopiesAReadyFileFromAnotherFileSystem) {
    struct stat qui {}, altrove {};
    const std::string fuori = "/dev/shm/tobrisa_sostituzione_" + std::to_string(::getpid()) + ".wav";
    Scrivi(fuori, std::string(300000, 'a'));
    // Different device numbers mean different file systems, between which rename fails with EXDEV
    // and the contents must be copied. Without a second one the test would prove nothing, so it
    // cleans up and skips.
    if (::stat(cartella_.c_str(), &qui) != 0 || ::stat(fuori.c_str(), &altrove) != 0 || qui.st_dev == altrove.st_dev) {
        std::filesystem::remove(fuori);
        GTEST_SKIP() << "no second file system to copy from";
    }
    Scrivi(destinazione_, "vecchio");
    ASSERT_TRUE(SostituisciFileConFile(destinazione_, fuori, messaggio_)) << messaggio_;
    EXPECT_EQ(Leggi(destinazione_), std::string(300000, 'a'));
    // The source must disappear after the copy too, so callers see the same result as with a plain
    // move.
    EXPECT_FALSE(std::filesystem::exists(fuori));
    EXPECT_EQ(Nomi(), std::set<std::string>{"brano_0.mp3"});
}

}  // namespace
