#include "platform/cede_ui.h"

#include <chrono>
#include <thread>

#include "platform/tempo.h"

THookCedeUI HookCedeUI = nullptr;
thread_local bool CedeUIDisabilitata = false;

namespace {

// Plain variables by design: only the GUI thread reaches the hook; every other thread that
// may call CedeUI disables it for itself first.
uint64_t UltimaChiamataCedeUI = 0;
bool CedeUIOccupato = false;

constexpr uint64_t kIntervalloCedeUIMs = 100;

struct AzzeraOccupato {
    ~AzzeraOccupato() { CedeUIOccupato = false; }
};

}  // namespace

void CedeUI() {
    if (CedeUIDisabilitata) return;
    if (HookCedeUI == nullptr || CedeUIOccupato) return;
    const uint64_t adesso = platform::TickCountMs();
    if (adesso - UltimaChiamataCedeUI < kIntervalloCedeUIMs) return;
    UltimaChiamataCedeUI = adesso;
    CedeUIOccupato = true;
    AzzeraOccupato azzera;
    HookCedeUI();
}

void AttendiCedendoUI(const std::function<bool()>& finito) {
    while (!finito()) {
        CedeUI();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void AzzeraStatoCedeUI() {
    UltimaChiamataCedeUI = 0;
    CedeUIOccupato = false;
}
