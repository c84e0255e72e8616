// The whole expression corrector, file to file, with every group letter on (X and Z too) and
// a role map that lets every wind phrase close: on the dense 16-channel song at lengths 1, 2
// and 4 (about 200,000, 400,000 and 800,000 events), beside a plain read and write of the same
// file, and on adversarial one-channel songs of N = 25,000, 50,000 and 100,000 repeated flute
// notes or guitar bends (one on every tick). The O(N) fit and its RMS show whether the run
// grows linearly; run with --benchmark_repetitions=5 on a quiet machine.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "midi/correttore.h"
#include "midi/passo_midi.h"
#include "midi/stato_midi.h"
#include "platform/cartella_temp.h"
#include "platform/casuale.h"
#include "platform/file_binario.h"
#include "platform/memoria.h"
#include "support/canzone_densa.h"

namespace {

namespace fs = std::filesystem;

struct TCanzone {
    std::string Nome;
    size_t Eventi = 0;
};

TCanzone Scrivi(const std::string& nome, TFileMidiTracce file) {
    TCanzone c;
    c.Eventi = canzone_densa::ContaEventi(file);
    c.Nome = platform::CartellaTemporanea() + nome + ".mid";
    platform::ScriviFileBinario(c.Nome, ScriviFileMidiTracce(file));
    return c;
}

TEventoMidi Evento(int64_t tick, uint8_t tipo, uint8_t canale, uint8_t d1, uint8_t d2) {
    return canzone_densa::Canale(tick, tipo, canale, d1, d2);
}

// One track, in tick order, closed by its end of track.
TFileMidiTracce UnaTraccia(TArrayEventi t) {
    std::stable_sort(t.begin(), t.end(), [](const TEventoMidi& a, const TEventoMidi& b) { return a.Tick < b.Tick; });
    for (size_t i = 0; i < t.size(); ++i) t[i].Ordine = static_cast<int32_t>(i);
    TEventoMidi fine = canzone_densa::MetaDensa(t.back().Tick, kMetaFineTraccia, {});
    fine.Ordine = static_cast<int32_t>(t.size());
    t.push_back(fine);
    TFileMidiTracce file;
    file.Intestazione = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 480 >> 8, 480 & 0xFF};
    file.Tracce.push_back(std::move(t));
    return file;
}

// n flute notes of one pitch, each struck again while the one before still sounds, with an
// expression change at every strike.
TFileMidiTracce NoteRipetute(int64_t n) {
    TArrayEventi t{Evento(0, 0xC0, 0, 73, 0)};
    for (int64_t i = 0; i < n; ++i) {
        t.push_back(Evento(10 * i, 0x90, 0, 60, static_cast<uint8_t>(60 + i % 60)));
        t.push_back(Evento(10 * i + 15, 0x80, 0, 60, 0));
        t.push_back(Evento(10 * i, 0xB0, 0, 11, static_cast<uint8_t>(i % 3 ? 100 : 40)));
    }
    return UnaTraccia(std::move(t));
}

// A guitar bend on every one of n ticks, swinging over two semitones, under two-note chords
// held for a quarter note each.
TFileMidiTracce BendOgniTick(int64_t n) {
    TArrayEventi t{Evento(0, 0xC0, 0, 25, 0)};
    for (int64_t tick = 0; tick < n; ++tick) {
        const int32_t w = static_cast<int32_t>(tick % 8000) + 4192;
        t.push_back(Evento(tick, 0xE0, 0, static_cast<uint8_t>(w & 127), static_cast<uint8_t>(w >> 7)));
    }
    for (int64_t tick = 0; tick < n; tick += 480)
        for (const uint8_t nota : {40, 43}) {
            t.push_back(Evento(tick + (nota - 40), 0x90, 0, nota, 90));
            t.push_back(Evento(tick + 479, 0x80, 0, nota, 0));
        }
    return UnaTraccia(std::move(t));
}

const TCanzone& Canzone(const std::string& tipo, int64_t misura) {
    static std::map<std::pair<std::string, int64_t>, TCanzone> fatte;
    TCanzone& c = fatte[{tipo, misura}];
    if (!c.Nome.empty()) return c;
    const std::string nome = "correttore_" + tipo + "_" + std::to_string(misura);
    if (tipo == "densa") c = Scrivi(nome, canzone_densa::CanzoneDensa(static_cast<int>(misura)));
    if (tipo == "ripetute") c = Scrivi(nome, NoteRipetute(misura));
    if (tipo == "bend") c = Scrivi(nome, BendOgniTick(misura));
    return c;
}

bool Protagonista(int32_t, double) { return true; }

void Misura(benchmark::State& stato, const std::string& tipo, const std::function<bool(const std::string&)>& passo) {
    const TCanzone& canzone = Canzone(tipo, stato.range(0));
    ReimpostaStatoMidiCorrector();
    StatoMidiCorrector.GruppiCorrezione = "FAVMBCPRGXZ";
    StatoMidiCorrector.HookIntenzioneFiati = Protagonista;
    for (auto _ : stato) {
        platform::ImpostaSeme(17);
        benchmark::DoNotOptimize(passo(canzone.Nome));
    }
    StatoMidiCorrector.ChiusureFiatiRapporto.Prendi();
    stato.SetComplexityN(static_cast<int64_t>(canzone.Eventi));
    stato.counters["eventi/s"] =
        benchmark::Counter(static_cast<double>(canzone.Eventi), benchmark::Counter::kIsIterationInvariantRate);
}

std::function<bool(const std::string&)> Correttore(bool wheelSfz) {
    return [wheelSfz](const std::string& nome) {
        std::string uscita;
        const bool scritto = CorreggiEspressioneFiati(nome, uscita, wheelSfz);
        if (scritto) fs::remove(uscita);
        StatoMidiCorrector.ChiusureFiatiRapporto.Prendi();
        return scritto;
    };
}

// The plain alternative: the same file read into tracks and written back, nothing changed.
bool LetturaScrittura(const std::string& nome) {
    TFileMidiTracce file;
    if (!LeggiFileMidiTracce(nome, file)) return false;
    const std::string uscita = platform::CartellaTemporanea() + "correttore_copia.mid";
    const bool scritto = platform::ScriviFileBinario(uscita, ScriviFileMidiTracce(file));
    fs::remove(uscita);
    return scritto;
}

void BM_DensaLetturaScrittura(benchmark::State& s) { Misura(s, "densa", LetturaScrittura); }
void BM_DensaCorrettore(benchmark::State& s) { Misura(s, "densa", Correttore(false)); }
void BM_DensaCorrettoreWheelSfz(benchmark::State& s) { Misura(s, "densa", Correttore(true)); }
void BM_NoteRipetute(benchmark::State& s) { Misura(s, "ripetute", Correttore(false)); }
void BM_BendOgniTick(benchmark::State& s) { Misura(s, "bend", Correttore(false)); }
void BM_BendOgniTickWheelSfz(benchmark::State& s) { Misura(s, "bend", Correttore(true)); }

#define DENSA(nome) BENCHMARK(nome)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)
#define AVVERSA(nome) \
    BENCHMARK(nome)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)

DENSA(BM_DensaLetturaScrittura);
DENSA(BM_DensaCorrettore);
DENSA(BM_DensaCorrettoreWheelSfz);
AVVERSA(BM_NoteRipetute);
AVVERSA(BM_BendOgniTick);
AVVERSA(BM_BendOgniTickWheelSfz);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    platform::ConfiguraMemoriaProcesso();  // as the program does at start
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
