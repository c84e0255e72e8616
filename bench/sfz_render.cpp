// The SFZ renderer on a 60-second song that keeps 16 notes sounding: a new four-note chord
// every half second, each held two seconds, over a bank of looped mono and stereo samples at
// 44.1 kHz (so every voice resamples), half of them through the low-pass filter with its
// envelope, with expression swells and pitch bends on the way. Each measurement is the
// whole render into a 48 kHz float WAV; "tempo_reale_x" is the real-time factor (seconds of
// song per second of work).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "audio/sfz/render_sfz.h"
#include "audio/wav_scrittura.h"
#include "midi/traccia_midi.h"
#include "platform/cartella_temp.h"
#include "platform/file_binario.h"

namespace {

constexpr double kSecondiCanzone = 60.0;
constexpr uint32_t kFrequenzaCampioni = 44100;

// A tone with a few harmonics, three seconds, looped over whole periods of its fundamental.
void ScriviCampione(const std::string& percorso, double hz, uint16_t canali) {
    const auto frame = static_cast<int64_t>(3 * kFrequenzaCampioni);
    TScrittoreWavFloat w(percorso, canali, kFrequenzaCampioni, frame);
    std::vector<float> x(static_cast<size_t>(frame * canali));
    for (int64_t i = 0; i < frame; ++i) {
        const double t = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / kFrequenzaCampioni;
        const double v = 0.3 * std::sin(t) + 0.1 * std::sin(2 * t) + 0.05 * std::sin(3 * t);
        for (uint16_t c = 0; c < canali; ++c) x[static_cast<size_t>(i * canali + c)] = static_cast<float>(c == 0 ? v : 0.9 * v);
    }
    w.Scrivi(x);
    w.Chiudi();
}

std::string Banco(const std::string& cartella) {
    std::string sfz = "<global> ampeg_attack=0.005 ampeg_release=0.3 loop_mode=loop_continuous\n";
    const int centri[4] = {36, 48, 60, 72};
    for (int i = 0; i < 4; ++i) {
        const std::string nome = "tono" + std::to_string(i) + ".wav";
        const double hz = 440.0 * std::pow(2.0, (centri[i] - 69) / 12.0);
        ScriviCampione(cartella + nome, hz, i % 2 == 0 ? 1 : 2);
        sfz += "<region> sample=" + nome + " pitch_keycenter=" + std::to_string(centri[i]) + " lokey=" +
               std::to_string(centri[i] - 6) + " hikey=" + std::to_string(centri[i] + 5) + " loop_start=0 loop_end=" +
               std::to_string(static_cast<int>(std::round(kFrequenzaCampioni / hz * std::floor(hz * 3.0))) - 1);
        if (i % 2 == 1) sfz += " cutoff=1200 resonance=3 fileg_depth=2400 fileg_decay=1 fileg_sustain=20";
        sfz += "\n";
    }
    return sfz;
}

TEventoMidi Evento(int64_t tick, uint8_t tipo, uint8_t d1, uint8_t d2) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = tipo;
    e.Dato1 = d1;
    e.Dato2 = d2;
    return e;
}

// 480 ticks a quarter at 120 bpm: 960 ticks a second.
std::vector<uint8_t> Canzone() {
    TArrayEventi eventi;
    const int accordo[4] = {0, 4, 7, 12};
    const int radici[6] = {36, 41, 43, 48, 53, 55};
    int32_t ordine = 0;
    auto aggiungi = [&](TEventoMidi e) {
        e.Ordine = ordine++;
        eventi.push_back(e);
    };
    for (int n = 0; n * 0.5 + 2.0 <= kSecondiCanzone; ++n) {
        const int64_t inizio = n * 480, fine = inizio + 1920;
        for (const int intervallo : accordo) {
            const auto nota = static_cast<uint8_t>(radici[n % 6] + intervallo + 12 * (n % 3));
            aggiungi(Evento(inizio, 0x90, nota, static_cast<uint8_t>(70 + (n * 7) % 50)));
            aggiungi(Evento(fine, 0x80, nota, 0));
        }
        aggiungi(Evento(inizio, 0xB0, 11, static_cast<uint8_t>(80 + (n * 13) % 47)));
        aggiungi(Evento(inizio + 240, 0xE0, 0, static_cast<uint8_t>(64 + (n % 5) - 2)));
    }
    aggiungi(Evento(static_cast<int64_t>(kSecondiCanzone * 960), 0xB0, 3, 0));
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0};
    ScriviChunkTraccia(file, eventi);
    return file;
}

void BM_RenderSfz(benchmark::State& state) {
    const std::string cartella = platform::CartellaTemporanea();
    TOpzioniRenderSfz o;
    o.Sfz = cartella + "bench_banco.sfz";
    o.Midi = cartella + "bench_canzone.mid";
    o.Wav = cartella + "bench_uscita.wav";
    o.Frequenza = 48000;
    o.FinoFineTraccia = true;
    std::ofstream(o.Sfz, std::ios::binary | std::ios::trunc) << Banco(cartella);
    platform::ScriviFileBinario(o.Midi, Canzone());
    for (auto _ : state) {
        TAvvisiSfz avvisi;
        const TRisultatoRenderSfz r = RenderSfz(o, avvisi);
        if (r.Esito != TEsitoRenderSfz::Riuscito) state.SkipWithError(r.Errore.c_str());
    }
    state.counters["tempo_reale_x"] =
        benchmark::Counter(kSecondiCanzone * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove(o.Wav);
}

BENCHMARK(BM_RenderSfz)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
