// The analysis pool on real banks: the thread count stays within the limit, jobs run once in
// array order, and a missing or unreadable bank stays in its own record.
#include "soundfonts/analisi_sf_parallela.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/banchi_prova.h"

namespace {

namespace fs = std::filesystem;

const std::string kTim = "/usr/share/sounds/sf2/TimGM6mb.sf2";

int32_t TaskProcesso() {
    return static_cast<int32_t>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator{}));
}

// The threads of this process. A thread just joined can still be listed for a moment (the
// join returns when the thread has cleared its id, before the kernel lets it go), so the
// least of a few looks a little apart is taken: a worker over the limit lives far longer.
int32_t ThreadProcesso(int volte = 3, std::chrono::microseconds pausa = std::chrono::microseconds(300)) {
    int32_t minimo = TaskProcesso();
    for (int i = 1; i < volte; ++i) {
        std::this_thread::sleep_for(pausa);
        minimo = std::min(minimo, TaskProcesso());
    }
    return minimo;
}

TEST(AnalisiSfParallela, EmptyArrayReturnsWithoutPumping) {
    TJobsAnalisiSF jobs;
    int pompate = 0;
    AnalizzaSfParallelo(jobs, 4, [&] { ++pompate; });
    EXPECT_EQ(pompate, 0);
}

TEST(AnalisiSfParallela, TenJobsNeverExceedTheLimit) {
    if (!fs::exists(kTim)) GTEST_SKIP() << "no TimGM6mb.sf2";
    // A thread sanitizer starts a thread of its own at the process's first thread creation:
    // one thread made and joined first keeps it out of the counts below.
    std::thread([] {}).join();
    // The threads before any pool, once the one just joined is surely gone.
    const int32_t base = ThreadProcesso(51, std::chrono::milliseconds(1));
    for (const int32_t limite : {4, 0, 20}) {
        // The last pool's workers gone too.
        for (int i = 0; i < 1000 && TaskProcesso() > base; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        TJobsAnalisiSF jobs(10);
        for (size_t i = 0; i < jobs.size(); ++i) {
            jobs[i].Percorso = i == 3 ? "/nessuna/cartella/manca.sf2" : kTim;
            jobs[i].Famiglie = {0, 3, 16, 21};
        }
        if (!CartellaSfzTim().empty()) {
            jobs[5].Tipo = asSFZ;
            jobs[5].Percorso = CartellaSfzTim() + "/Piano 1.sfz";
        }
        // Over the limit, by the least of three looks; at work at all, by a single look taken as
        // soon as a worker has started, since a worker that has ended is no longer listed.
        int32_t massimo = 0;
        int32_t visti = 0;
        AnalizzaSfParallelo(jobs, limite, [&] {
            visti = std::max(visti, TaskProcesso() - base);
            massimo = std::max(massimo, ThreadProcesso() - base);
        });
        EXPECT_LE(massimo, std::max(1, std::min(limite, 10))) << limite;
        EXPECT_GE(visti, 1) << limite;
        for (size_t i = 0; i < jobs.size(); ++i) {
            EXPECT_TRUE(jobs[i].Errore.empty()) << i;
            if (i == 3) {
                EXPECT_EQ(jobs[i].Info, nullptr);
                EXPECT_TRUE(jobs[i].Risultati.empty());
            } else if (jobs[i].Tipo == asSFZ) {
                EXPECT_TRUE(jobs[i].Qualita.Valida);
            } else {
                ASSERT_NE(jobs[i].Info, nullptr) << i;
                ASSERT_EQ(jobs[i].Risultati.size(), 4u) << i;
                EXPECT_TRUE(jobs[i].Risultati[0].Valida);
            }
        }
    }
}

}  // namespace
