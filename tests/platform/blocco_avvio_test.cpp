// The process-launch lock shared by the parallel launchers.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/blocco_avvio.h"

namespace {

const std::string kEco = std::string(TOBRISA_TEST_HELPERS_DIR) + "/tobrisa_echo_args";

TEST(BloccoAvvio, StartsFromManyThreadsRunSideBySide) {
    constexpr int kFili = 12;
    // The counters carry over from earlier launches in the process, so the checks use differences
    // and not absolute values.
    const TContiBloccoLancio prima = ContiBloccoLancio();
    std::vector<std::string> uscite(kFili);
    std::vector<std::thread> fili;
    for (int i = 0; i < kFili; ++i) {
        fili.emplace_back([&, i] {
            platform::Processo processo;
            // Each thread writes only its own slot of a vector sized beforehand, so no mutex is
            // needed. A failed launch leaves the slot empty, which the comparison after the joins
            // reports.
            if (!LanciaProcessoSicuro(processo, kEco, {"filo", std::to_string(i)})) return;
            processo.AttendiFine(10000);
            uscite[static_cast<size_t>(i)] = processo.Uscita();
        });
    }
    for (std::thread& f : fili) f.join();
    const TContiBloccoLancio dopo = ContiBloccoLancio();
    EXPECT_EQ(dopo.Avvii - prima.Avvii, static_cast<uint64_t>(kFili));
    EXPECT_LE(dopo.Attese - prima.Attese, static_cast<uint64_t>(kFili));
    EXPECT_GT(dopo.TenutoNs, prima.TenutoNs);
    if (dopo.Attese == prima.Attese) {
        EXPECT_EQ(dopo.AttesaNs, prima.AttesaNs);
    }
    for (int i = 0; i < kFili; ++i) {
        // The explicit length 5 keeps the NUL after "filo", which a plain C string would drop. For
        // i = 3 the expected output is "filo", NUL, "3", NUL: 7 bytes.
        EXPECT_EQ(uscite[static_cast<size_t>(i)], std::string("filo\0", 5) + std::to_string(i) + std::string(1, '\0'));
    }
}

TEST(BloccoAvvio, FailedStartLeavesTheLockFree) {
    platform::Processo mancante;
    const uint64_t avvii = ContiBloccoLancio().Avvii;
    EXPECT_FALSE(LanciaProcessoSicuro(mancante, "/non/esiste/programma", {}));
    EXPECT_FALSE(mancante.Errore().empty());
    EXPECT_EQ(ContiBloccoLancio().Avvii, avvii + 1) << "a failed start is counted too";

    // Launching from another thread shows that the lock was really released, since a lock still
    // held would block this start.
    std::thread altro([] {
        platform::Processo processo;
        EXPECT_TRUE(LanciaProcessoSicuro(processo, kEco, {"x"}));
        EXPECT_TRUE(processo.AttendiFine(10000));
    });
    altro.join();
}

}  // namespace
