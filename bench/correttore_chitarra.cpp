// The guitar wheel passes of the expression corrector on adversarial tracks (a pitch bend on
// every tick of a guitar channel, under struck chords) and on the dense 16-channel song with
// every melodic channel taken as a guitar. Each measurement is one pass over a fresh copy of
// the tracks. The O(N) fit and its RMS show whether a pass grows linearly; run with
// --benchmark_repetitions=5 on a quiet machine, the figures of one run are noisy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "midi/correttore_tipi.h"
#include "midi/tempo_bend.h"
#include "midi/traccia_midi.h"
#include "support/canzone_densa.h"

namespace {

constexpr int32_t kDivisione = 480;

TEventoMidi Evento(int64_t tick, uint8_t tipo, uint8_t d1, uint8_t d2) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = tipo;
    e.Dato1 = d1;
    e.Dato2 = d2;
    return e;
}

// How the wheel moves on every tick: held never comes near the centre (the longest backward
// walks, one gesture that never ends); wobbling swings through the centre every 200 ticks (a
// gesture every swing); bent holds a whole tone for 400 ticks and lets go for 20 (held bends
// over struck chords, re-struck as notes in the SFZ variant).
enum class TForma { Tenuto, Oscillante, Piegato };

int32_t Ruota(TForma forma, int64_t k) {
    const double fase = 2.0 * std::numbers::pi * static_cast<double>(k) / 400.0;
    switch (forma) {
        case TForma::Tenuto: return 2750 + static_cast<int32_t>(1250.0 * std::sin(fase));
        case TForma::Oscillante: return static_cast<int32_t>(6000.0 * std::sin(fase));
        case TForma::Piegato: return k % 420 < 400 ? static_cast<int32_t>(std::min<int64_t>(8191, k % 420 * 1000)) : 0;
    }
    return 0;
}

// A bend on every tick of channel 0 and a two-note chord every 120 ticks.
TArrayEventi BendOgniTick(int64_t tick, TForma forma) {
    TArrayEventi t;
    t.reserve(static_cast<size_t>(tick + tick / 30));
    for (int64_t k = 0; k < tick; ++k) {
        if (k % 120 == 0) {
            const uint8_t nota = static_cast<uint8_t>(48 + (k / 120) % 24);
            t.push_back(Evento(k, 0x90, nota, 100));
            t.push_back(Evento(k + 5, 0x90, static_cast<uint8_t>(nota + 4), 90));
            t.push_back(Evento(k + 100, 0x80, nota, 0));
            t.push_back(Evento(k + 105, 0x80, static_cast<uint8_t>(nota + 4), 0));
        }
        TEventoMidi b = Evento(k, kTipoBend, 0, 0);
        ScriviValoreBend(b, kCentroBend + Ruota(forma, k));
        t.push_back(b);
    }
    OrdinaEventi(t);
    for (size_t i = 0; i < t.size(); ++i) t[i].Ordine = static_cast<int32_t>(i);
    return t;
}

struct TProva {
    std::vector<TArrayEventi> Tracce;
    TCanaliPasso Canali{};
    TMappaTempo Mappa;
    size_t Eventi = 0;
};

const TProva& Avversaria(int64_t tick, TForma forma) {
    static std::map<std::pair<int64_t, TForma>, TProva> fatte;
    TProva& p = fatte[{tick, forma}];
    if (p.Tracce.empty()) {
        p.Tracce.push_back(BendOgniTick(tick, forma));
        p.Canali[0] = true;
        p.Eventi = p.Tracce[0].size();
    }
    return p;
}

const TProva& Densa(int lunghezza) {
    static std::map<int, TProva> fatte;
    TProva& p = fatte[lunghezza];
    if (p.Tracce.empty()) {
        TFileMidiTracce file = canzone_densa::CanzoneDensa(lunghezza);
        for (const TEventoMidi& e : file.Tracce[0]) {
            if (e.Tipo != 0xFF || e.TipoMeta != 0x51 || e.Dati.size() < 3) continue;
            p.Mappa.Tick.push_back(e.Tick);
            p.Mappa.Microsecondi.push_back(e.Dati[0] << 16 | e.Dati[1] << 8 | e.Dati[2]);
        }
        p.Eventi = canzone_densa::ContaEventi(file);
        p.Tracce = std::move(file.Tracce);
        p.Canali.fill(true);
        p.Canali[kCanaleBatteria] = false;
    }
    return p;
}

using TPasso = std::function<void(std::vector<TArrayEventi>&, const TProva&)>;

void Misura(benchmark::State& stato, const TProva& prova, const TPasso& passo) {
    for (auto _ : stato) {
        stato.PauseTiming();
        std::vector<TArrayEventi> tracce = prova.Tracce;
        stato.ResumeTiming();
        passo(tracce, prova);
        benchmark::DoNotOptimize(tracce.data());
    }
    stato.SetComplexityN(static_cast<int64_t>(prova.Eventi));
    stato.counters["eventi/s"] =
        benchmark::Counter(static_cast<double>(prova.Eventi), benchmark::Counter::kIsIterationInvariantRate);
}

void Gesti(std::vector<TArrayEventi>& tracce, const TProva& p) {
    for (TArrayEventi& t : tracce) {
        RimuoviBendEccessiviChitarra(t, p.Canali);
        RimuoviMicroBendChitarra(t, p.Canali);
        AllineaBendSemitonoChitarra(t, p.Canali, 40);
    }
}
void Riordina(std::vector<TArrayEventi>& tracce, const TProva& p) {
    for (TArrayEventi& t : tracce) RiordinaBendChitarra(t, p.Canali, p.Mappa, kDivisione);
}
void Residui(std::vector<TArrayEventi>& tracce, const TProva& p) {
    for (TArrayEventi& t : tracce) RilasciaBendResiduiChitarra(t, p.Canali, p.Mappa, kDivisione);
}
void Wheel(std::vector<TArrayEventi>& tracce, const TProva& p, bool sfz) {
    std::string rapporto;
    int32_t contatore = 0;
    for (TArrayEventi& t : tracce)
        CorreggiWheelChitarra(t, p.Canali, p.Mappa, kDivisione, contatore, sfz, tracce, rapporto);
    RapportoWheelChitarra(tracce, p.Canali, p.Mappa, kDivisione, rapporto);
    benchmark::DoNotOptimize(rapporto.data());
}
void WheelMidi(std::vector<TArrayEventi>& tracce, const TProva& p) { Wheel(tracce, p, false); }
void WheelSfz(std::vector<TArrayEventi>& tracce, const TProva& p) { Wheel(tracce, p, true); }

// Adversarial sizes are ticks (one bend each); the dense song's are its lengths 1, 2 and 4.
void Avversario(benchmark::State& s, TForma forma, const TPasso& passo) {
    Misura(s, Avversaria(s.range(0), forma), passo);
}
void Canzone(benchmark::State& s, const TPasso& passo) { Misura(s, Densa(static_cast<int>(s.range(0))), passo); }

#define AVVERSARIO(nome, forma, passo)                                                        \
    BENCHMARK_CAPTURE(Avversario, nome, TForma::forma, passo)                            \
        ->Arg(100000)                                                                          \
        ->Arg(200000)                                                                          \
        ->Arg(400000)                                                                          \
        ->Unit(benchmark::kMillisecond)                                                        \
        ->Complexity(benchmark::oN)
#define DENSA(nome, passo)                                                                                 \
    BENCHMARK_CAPTURE(Canzone, nome, passo)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Complexity( \
        benchmark::oN)

AVVERSARIO(gesti_tenuto, Tenuto, Gesti);
AVVERSARIO(gesti_oscillante, Oscillante, Gesti);
AVVERSARIO(gesti_piegato, Piegato, Gesti);
AVVERSARIO(riordina_tenuto, Tenuto, Riordina);
AVVERSARIO(riordina_oscillante, Oscillante, Riordina);
AVVERSARIO(riordina_piegato, Piegato, Riordina);
AVVERSARIO(residui_tenuto, Tenuto, Residui);
AVVERSARIO(residui_oscillante, Oscillante, Residui);
AVVERSARIO(residui_piegato, Piegato, Residui);
AVVERSARIO(wheel_tenuto, Tenuto, WheelMidi);
AVVERSARIO(wheel_oscillante, Oscillante, WheelMidi);
AVVERSARIO(wheel_piegato, Piegato, WheelMidi);
AVVERSARIO(wheel_sfz_tenuto, Tenuto, WheelSfz);
AVVERSARIO(wheel_sfz_oscillante, Oscillante, WheelSfz);
AVVERSARIO(wheel_sfz_piegato, Piegato, WheelSfz);
DENSA(gesti, Gesti);
DENSA(riordina, Riordina);
DENSA(residui, Residui);
DENSA(wheel, WheelMidi);
DENSA(wheel_sfz, WheelSfz);

}  // namespace

BENCHMARK_MAIN();
