#include "platform/blocco_avvio.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

using Orologio = std::chrono::steady_clock;

std::mutex BloccoLancio;
std::atomic<uint64_t> Avvii{0}, Attese{0}, AttesaNs{0}, TenutoNs{0};

uint64_t NsDa(Orologio::time_point inizio) {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Orologio::now() - inizio).count());
}

// Adds the time the lock was held when the start ends, by return or exception.
struct TTenuta {
    Orologio::time_point Inizio = Orologio::now();
    ~TTenuta() { TenutoNs.fetch_add(NsDa(Inizio), std::memory_order_relaxed); }
};

}  // namespace

bool LanciaProcessoSicuro(platform::Processo& processo, const std::string& programma,
                          const std::vector<std::string>& argomenti, const platform::OpzioniProcesso& opzioni) {
    if (!BloccoLancio.try_lock()) {
        const Orologio::time_point inizio = Orologio::now();
        BloccoLancio.lock();
        Attese.fetch_add(1, std::memory_order_relaxed);
        AttesaNs.fetch_add(NsDa(inizio), std::memory_order_relaxed);
    }
    const std::lock_guard<std::mutex> blocco(BloccoLancio, std::adopt_lock);
    Avvii.fetch_add(1, std::memory_order_relaxed);
    const TTenuta tenuta;
    return processo.Avvia(programma, argomenti, opzioni);
}

TContiBloccoLancio ContiBloccoLancio() {
    return {Avvii.load(std::memory_order_relaxed), Attese.load(std::memory_order_relaxed),
            AttesaNs.load(std::memory_order_relaxed), TenutoNs.load(std::memory_order_relaxed)};
}
