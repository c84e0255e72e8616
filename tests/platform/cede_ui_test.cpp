#include "platform/cede_ui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

int chiamate = 0;
void ContaChiamate() { ++chiamate; }
void RientraNelHook() {
    ++chiamate;
    CedeUI();  // must return at once: the hook is already running
}
void LanciaEccezione() { throw std::runtime_error("hook"); }

class CedeUITest : public ::testing::Test {
protected:
    void SetUp() override {
        chiamate = 0;
        AzzeraStatoCedeUI();
        std::this_thread::sleep_for(std::chrono::milliseconds(110));
    }
    void TearDown() override { HookCedeUI = nullptr; }
};

TEST_F(CedeUITest, WithoutHookDoesNothing) {
    HookCedeUI = nullptr;
    CedeUI();
    EXPECT_EQ(chiamate, 0);
}

TEST_F(CedeUITest, CallsWithin100MsReachTheHookOnce) {
    HookCedeUI = ContaChiamate;
    CedeUI();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    CedeUI();
    EXPECT_EQ(chiamate, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    CedeUI();
    EXPECT_EQ(chiamate, 2);
}

TEST_F(CedeUITest, CallFromInsideTheHookReturnsAtOnce) {
    HookCedeUI = RientraNelHook;
    CedeUI();
    EXPECT_EQ(chiamate, 1);
}

TEST_F(CedeUITest, DisabledThreadNeverCallsTheHook) {
    HookCedeUI = ContaChiamate;
    std::thread worker([] {
        CedeUIDisabilitata = true;
        CedeUI();
    });
    worker.join();
    EXPECT_EQ(chiamate, 0);
    EXPECT_FALSE(CedeUIDisabilitata);  // the switch belongs to the thread that set it
}

TEST_F(CedeUITest, HookExceptionReachesCallerAndFreesTheBusyFlag) {
    HookCedeUI = LanciaEccezione;
    EXPECT_THROW(CedeUI(), std::runtime_error);
    HookCedeUI = ContaChiamate;
    std::this_thread::sleep_for(std::chrono::milliseconds(110));
    CedeUI();
    EXPECT_EQ(chiamate, 1);
}

// The wait pumps the UI while the work runs on another thread and returns once it is done;
// work already done is not waited for.
TEST_F(CedeUITest, WaitingForOtherWorkPumpsTheUIUntilItIsDone) {
    HookCedeUI = ContaChiamate;
    std::atomic<bool> fatto{false};
    std::thread worker([&fatto] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        fatto = true;
    });
    AttendiCedendoUI([&fatto] { return fatto.load(); });
    worker.join();
    EXPECT_TRUE(fatto);
    EXPECT_GE(chiamate, 2);
    const int prima = chiamate;
    AzzeraStatoCedeUI();
    AttendiCedendoUI([] { return true; });
    EXPECT_EQ(chiamate, prima);
}

// Work run beside the pumped UI gives its result, or the fallback when it throws.
TEST_F(CedeUITest, WorkBesideThePumpedUIGivesItsResult) {
    HookCedeUI = ContaChiamate;
    const int esito = EseguiCedendoUI(
        [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            return 7;
        },
        -1);
    EXPECT_EQ(esito, 7);
    EXPECT_GE(chiamate, 2);
    EXPECT_EQ(EseguiCedendoUI([]() -> int { throw std::runtime_error("guasto"); }, -1), -1);
}

}  // namespace
