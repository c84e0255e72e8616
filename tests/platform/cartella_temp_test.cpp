/*
 * Checks the temporary folders of a run: how they are created, how they are named, and how those
 * left by finished runs are swept away. A folder name carries the run's mark, which begins with
 * the process id, and the sweep uses that mark to decide what may go. The sweep is tried on
 * made-up names inside a folder of the test's own, so real temporary folders are not touched.
 */
#include "platform/cartella_temp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(CartellaTemp, NewFoldersAreFreshAndPrivate) {
    const std::string a = platform::NuovaCartellaTemporanea("lavoro_"), b = platform::NuovaCartellaTemporanea("lavoro_");
    EXPECT_NE(a, b);
    for (const std::string& c : {a, b}) {
        EXPECT_EQ(c.rfind(platform::CartellaTemporanea() + "lavoro_", 0), 0u) << c;
        EXPECT_EQ(c.back(), '/');
        EXPECT_TRUE(fs::is_empty(c));
        struct stat st {};
        ASSERT_EQ(stat(c.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        fs::remove_all(c);
    }
}

TEST(CartellaTemp, TheFolderCarriesTheRunsMark) {
    // The path ends in a slash, so its own filename would be empty; parent_path drops the slash
    // first.
    const std::string nome = fs::path(platform::CartellaTemporanea()).parent_path().filename().string();
    EXPECT_EQ(nome.rfind("tobrisa-" + platform::MarcaCorsa(::getpid()) + "-", 0), 0u) << nome;
    EXPECT_EQ(platform::MarcaCorsa(::getpid()).rfind(std::to_string(::getpid()) + "-", 0), 0u);
}

// A run that was killed never removed its folder: the next run's start does.
TEST(CartellaTemp, FoldersOfRunsThatAreGoneAreRemoved) {
    const pid_t finito = fork();
    ASSERT_GE(finito, 0);
    if (finito == 0) _exit(0);
    // Reaping the child matters: until then its id still exists as a zombie and would not stand
    // for a process that is gone.
    ASSERT_EQ(waitpid(finito, nullptr, 0), finito);
    const std::string vivo = platform::MarcaCorsa(::getpid());
    ASSERT_FALSE(vivo.empty());

    const std::string sotto = platform::NuovaCartellaTemporanea("orfane_");
    struct Caso {
        std::string nome;
        bool resta;
    };
    const Caso casi[] = {
        {"tobrisa-" + std::to_string(finito) + "-12345-aB3dE9", false},                // process gone
        {"tobrisa-" + std::to_string(::getpid()) + "-1-aB3dE9", false},               // its id reused since
        {"tobrisa-" + vivo + "-aB3dE9", true},                                        // still running
        {"tobrisa-Xy12Ab", true},                                                     // no mark
        {"altro-" + std::to_string(finito) + "-12345-aB3dE9", true},                  // not ours
    };
    for (const Caso& c : casi) {
        // The nested folder and file make the sweep prove that it removes whole trees, not just
        // empty folders.
        fs::create_directories(sotto + c.nome + "/dentro");
        std::ofstream(sotto + c.nome + "/dentro/file.wav") << "dati";
    }
    std::ofstream(sotto + "tobrisa-" + std::to_string(finito) + "-1-file") << "un file, non una cartella";

    platform::RimuoviCartelleTemporaneeOrfane(sotto);
    for (const Caso& c : casi) EXPECT_EQ(fs::exists(sotto + c.nome), c.resta) << c.nome;
    EXPECT_TRUE(fs::exists(sotto + "tobrisa-" + std::to_string(finito) + "-1-file"));
    fs::remove_all(sotto);
}

}  // namespace
