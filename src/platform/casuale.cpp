#include "platform/casuale.h"

namespace platform {
namespace {

constexpr uint64_t kMoltiplicatore = 6364136223846793005ULL;
constexpr uint64_t kIncremento = 1442695040888963407ULL;

struct Pcg32 {
    uint64_t stato = 0;

    void Passo() { stato = stato * kMoltiplicatore + kIncremento; }

    void Semina(uint32_t seme) {
        stato = 0;
        Passo();
        stato += seme;
        Passo();
    }

    uint32_t Prossimo() {
        const uint64_t vecchio = stato;
        Passo();
        const auto mescolato = static_cast<uint32_t>(((vecchio >> 18U) ^ vecchio) >> 27U);
        const auto rotazione = static_cast<uint32_t>(vecchio >> 59U);
        return (mescolato >> rotazione) | (mescolato << ((32U - rotazione) & 31U));
    }
};

Pcg32 NuovoGeneratore() {
    Pcg32 g;
    g.Semina(0);
    return g;
}

Pcg32& Generatore() {
    thread_local Pcg32 generatore = NuovoGeneratore();
    return generatore;
}

}  // namespace

void ImpostaSeme(uint32_t seme) { Generatore().Semina(seme); }

int32_t Casuale(int32_t n) {
    if (n <= 0) return 0;
    const uint64_t u = Generatore().Prossimo();
    return static_cast<int32_t>((u * static_cast<uint64_t>(n)) >> 32U);
}

double CasualeReale() { return Generatore().Prossimo() * (1.0 / 4294967296.0); }

}  // namespace platform
