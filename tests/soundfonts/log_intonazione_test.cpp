// Routing of the tuning log and of the go-on question by the calling thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "soundfonts/log_intonazione.h"

namespace {

class LogIntonazioneTest : public ::testing::Test {
protected:
    void SetUp() override { Azzera(); }
    void TearDown() override { Azzera(); }

    static void Azzera() {
        TuneLog = nullptr;
        TuneContinua = nullptr;
        LogPoolIntonazione.clear();
        AnnullaPoolIntonazione.store(0);
    }

    // A TuneLog that records, and fails the test when called from another thread.
    void RegistraSuQuestoFilo() {
        const std::thread::id gui = std::this_thread::get_id();
        TuneLog = [this, gui](const std::string& riga) {
            EXPECT_EQ(std::this_thread::get_id(), gui);
            righeGui.push_back(riga);
        };
    }

    std::vector<std::string> righeGui;
};

TEST_F(LogIntonazioneTest, GuiThreadUsesTheHooks) {
    LogIntonazione("senza gancio");  // dropped
    EXPECT_TRUE(ContinuaIntonazione());

    RegistraSuQuestoFilo();
    bool continua = true;
    TuneContinua = [&] { return continua; };
    LogIntonazione("canale 3 +12 cent");
    EXPECT_TRUE(ContinuaIntonazione());
    continua = false;
    EXPECT_FALSE(ContinuaIntonazione());

    EXPECT_EQ(righeGui, (std::vector<std::string>{"intonazione: canale 3 +12 cent"}));
    EXPECT_TRUE(LogPoolIntonazione.empty());
}

TEST_F(LogIntonazioneTest, PoolThreadsShareThePoolLogAndIgnoreTheHooks) {
    RegistraSuQuestoFilo();
    TuneContinua = [] { return false; };
    constexpr int kFili = 8;
    constexpr int kRighe = 200;
    std::atomic<int> continuaVisti{0};
    std::vector<std::thread> fili;
    for (int f = 0; f < kFili; ++f) {
        fili.emplace_back([&, f] {
            ThreadPoolIntonazione = true;
            for (int r = 0; r < kRighe; ++r) {
                if (ContinuaIntonazione()) ++continuaVisti;
                LogIntonazione(std::to_string(f) + ":" + std::to_string(r));
            }
        });
    }
    for (std::thread& f : fili) f.join();

    EXPECT_TRUE(righeGui.empty());
    EXPECT_EQ(continuaVisti.load(), kFili * kRighe);
    ASSERT_EQ(LogPoolIntonazione.size(), static_cast<size_t>(kFili * kRighe));
    // Each thread's lines stay in its own order.
    std::vector<int> prossima(kFili, 0);
    for (const std::string& riga : LogPoolIntonazione) {
        ASSERT_EQ(riga.rfind("intonazione: ", 0), 0U) << riga;
        const std::string corpo = riga.substr(13);
        const int f = std::stoi(corpo.substr(0, corpo.find(':')));
        EXPECT_EQ(std::stoi(corpo.substr(corpo.find(':') + 1)), prossima[static_cast<size_t>(f)]++);
    }
    // The flag set on this thread only tells a pool thread, not this one.
    EXPECT_FALSE(ThreadPoolIntonazione);
}

TEST_F(LogIntonazioneTest, PoolAbortFlagStopsPoolThreads) {
    std::atomic<bool> partito{false};
    std::thread filo([&] {
        ThreadPoolIntonazione = true;
        partito = true;
        while (ContinuaIntonazione()) std::this_thread::yield();
        LogIntonazione("fermato");
    });
    while (!partito) std::this_thread::yield();
    AnnullaPoolIntonazione.store(1);
    filo.join();
    EXPECT_EQ(LogPoolIntonazione, (std::vector<std::string>{"intonazione: fermato"}));
}

TEST_F(LogIntonazioneTest, WorkerThreadWritesItsOwnLogAndObeysItsAbortFlag) {
    RegistraSuQuestoFilo();
    TuneContinua = [] { return false; };
    TLogWorkerTune worker;
    TLogWorkerTune altro;
    std::atomic<bool> partito{false};
    auto corpo = [&](TLogWorkerTune* w, const std::string& nome) {
        WorkerTuneCorrente = w;
        LogIntonazione(nome + " inizio");
        partito = true;
        while (ContinuaIntonazione()) std::this_thread::yield();
        LogIntonazione(nome + " fine");
        WorkerTuneCorrente = nullptr;
    };
    std::thread filo(corpo, &worker, "primo");
    while (!partito) std::this_thread::yield();
    altro.Annulla.store(1);
    std::thread secondo(corpo, &altro, "secondo");
    secondo.join();
    worker.Annulla.store(1);
    filo.join();

    EXPECT_EQ(worker.Log, (std::vector<std::string>{"intonazione: primo inizio", "intonazione: primo fine"}));
    EXPECT_EQ(altro.Log, (std::vector<std::string>{"intonazione: secondo inizio", "intonazione: secondo fine"}));
    EXPECT_TRUE(LogPoolIntonazione.empty());
    EXPECT_TRUE(righeGui.empty());
}

TEST_F(LogIntonazioneTest, PoolFlagWinsOverAWorker) {
    TLogWorkerTune worker;
    worker.Annulla.store(1);
    bool continua = false;
    std::thread filo([&] {
        ThreadPoolIntonazione = true;
        WorkerTuneCorrente = &worker;
        LogIntonazione("riga");
        continua = ContinuaIntonazione();
    });
    filo.join();
    EXPECT_TRUE(continua);
    EXPECT_TRUE(worker.Log.empty());
    EXPECT_EQ(LogPoolIntonazione.size(), 1U);
}

TEST_F(LogIntonazioneTest, CachesArePerThreadAndResetToEmpty) {
    NuovaAnalisiIntonazione();
    NuovaAnalisiIntonazione();
    ASSERT_TRUE(CacheSondeTune.has_value());
    ASSERT_TRUE(CacheTuneCanali.has_value());
    EXPECT_TRUE(CacheSondeTune->empty());
    (*CacheTuneCanali)["/brano.mid#3"] = "12";

    bool vuotaAltrove = false;
    std::thread filo([&] {
        vuotaAltrove = !CacheTuneCanali.has_value() && !CacheSondeTune.has_value();
        NuovaAnalisiIntonazione();
        (*CacheSondeTune)["sonda"] = "1";
    });
    filo.join();
    EXPECT_TRUE(vuotaAltrove);
    EXPECT_TRUE(CacheSondeTune->empty());
    EXPECT_EQ(CacheTuneCanali->at("/brano.mid#3"), "12");

    NuovaAnalisiIntonazione();
    ASSERT_TRUE(CacheTuneCanali.has_value());
    EXPECT_TRUE(CacheTuneCanali->empty());
}

TEST(NrpnConsentito, OnlyTheHarmlessNumbers) {
    struct Caso {
        int32_t msb, lsb;
        bool atteso;
    };
    for (const Caso& c : {Caso{1, 8, true}, Caso{1, 9, true}, Caso{1, 10, true}, Caso{1, 32, true},
                          Caso{1, 33, true}, Caso{1, 11, false}, Caso{0, 8, false}, Caso{1, 34, false},
                          Caso{2, 9, false}, Caso{1, 0, false}}) {
        EXPECT_EQ(NrpnConsentito(c.msb, c.lsb), c.atteso) << c.msb << "/" << c.lsb;
    }
}

}  // namespace
