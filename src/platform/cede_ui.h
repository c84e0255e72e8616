#pragma once
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>

// Cooperative yield to the user interface. Long loops and process waits call CedeUI so the
// windows stay responsive while jobs run on the GUI thread. The window that owns the event
// loop installs HookCedeUI; worker threads set CedeUIDisabilitata so they never pump the UI.

using THookCedeUI = void (*)();

extern THookCedeUI HookCedeUI;
extern thread_local bool CedeUIDisabilitata;

// Calls HookCedeUI at most once every 100 ms, never re-entrantly, and not at all on a thread
// that has set CedeUIDisabilitata. An exception of the hook goes on to the caller.
void CedeUI();

// Forgets the time of the last hook call, so the next CedeUI may call the hook at once.
void AzzeraStatoCedeUI();

// Waits until finito() is true (looked at every 5 ms), pumping the UI meanwhile: the GUI
// thread's wait for work running on other threads.
void AttendiCedendoUI(const std::function<bool()>& finito);

// Runs lavoro on a thread of its own while this one waits as AttendiCedendoUI waits, and gives
// what it returned: Altrimenti when it threw or no thread could be had.
template <typename T, typename F>
T EseguiCedendoUI(F&& lavoro, T Altrimenti) {
    try {
        std::future<T> esito = std::async(std::launch::async, [&lavoro, &Altrimenti]() -> T {
            try {
                return lavoro();
            } catch (const std::exception&) {
                return Altrimenti;
            }
        });
        AttendiCedendoUI([&esito] { return esito.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        return esito.get();
    } catch (const std::exception&) {
        return Altrimenti;
    }
}
