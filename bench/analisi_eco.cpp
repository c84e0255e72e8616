// Echo and doubling detection and the harmonic wrong-note correction on large songs.
//
// Echo: the dense 16-channel test song (tests/support/canzone_densa.h, about 64,000 notes)
// and a song of 15 keyboard channels in sixteenth-note pairs that copy nothing (about
// 250,000 notes; every pair runs all three delayed-copy tests to the end), each at division
// 960 and 3840. Side by side, the best-lag search over one histogram with running sums (as
// the detector does) and with a plain sum per lag. Counters: notes/s.
// Wrong notes: a 50,000-note song analysed from scratch on every call, with and without one
// note held to the end of the song (a note-on without note-off), and the cached call that only
// applies the moves. Counter: notes/s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analisi_canali.h"
#include "analysis/copie_ritardate.h"
#include "analysis/eco_raddoppi.h"
#include "analysis/stonature.h"
#include "midi/nome_temp.h"
#include "midi/passo_midi.h"
#include "midi/traccia_midi.h"
#include "platform/file_binario.h"
#include "support/canzone_densa.h"

namespace {

namespace fs = std::filesystem;

struct TSequenza {
    uint32_t Stato;
    uint32_t Prossimo(uint32_t n) {
        Stato = Stato * 1664525u + 1013904223u;
        return (Stato >> 8) % n;
    }
};

TEventoMidi Evento(int64_t tick, uint8_t tipo, uint8_t canale, uint8_t d1, uint8_t d2) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = tipo;
    e.Canale = canale;
    e.Dato1 = d1;
    e.Dato2 = d2;
    return e;
}

TEventoMidi Fine(int64_t tick) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = 0xFF;
    e.TipoMeta = kMetaFineTraccia;
    return e;
}

void Numera(TArrayEventi& t) {
    std::stable_sort(t.begin(), t.end(), [](const TEventoMidi& a, const TEventoMidi& b) { return a.Tick < b.Tick; });
    for (size_t i = 0; i < t.size(); ++i) t[i].Ordine = static_cast<int32_t>(i);
}

void Intestazione(TFileMidiTracce& f, uint16_t divisione) {
    const uint16_t tracce = static_cast<uint16_t>(f.Tracce.size());
    f.Intestazione = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, static_cast<uint8_t>(tracce >> 8), static_cast<uint8_t>(tracce),
                      static_cast<uint8_t>(divisione >> 8), static_cast<uint8_t>(divisione)};
}

std::string Scrivi(TFileMidiTracce& f, const std::string& prefisso) {
    const std::string nome = NomeFileTempUnico(prefisso, ".mid");
    platform::ScriviFileBinario(nome, ScriviFileMidiTracce(f));
    return nome;
}

// The dense test song at another division.
std::string Densa(uint16_t divisione) {
    TFileMidiTracce f = canzone_densa::CanzoneDensa(1);
    for (TArrayEventi& t : f.Tracce) RiscalaTickEventi(t, canzone_densa::kDivisione, divisione);
    Intestazione(f, divisione);
    return Scrivi(f, "bench_densa_");
}

// 15 piano and organ channels, each its own line of sixteenth-note pairs, 530 bars.
std::string Tastiere(uint16_t divisione) {
    TFileMidiTracce f;
    const int64_t sedicesimo = divisione / 4;
    for (uint8_t c = 0; c < 16; ++c) {
        if (c == kCanaleBatteria) continue;
        TArrayEventi t;
        TSequenza seq{0x1234567u + c * 7919u};
        t.push_back(Evento(0, 0xC0, c, static_cast<uint8_t>(c % 8), 0));
        for (int64_t s = 0; s < 530 * 16; ++s) {
            for (int k = 0; k < 2; ++k) {
                const uint8_t nota = static_cast<uint8_t>(48 + seq.Prossimo(36));
                t.push_back(Evento(s * sedicesimo, 0x90, c, nota, static_cast<uint8_t>(60 + seq.Prossimo(60))));
                t.push_back(Evento(s * sedicesimo + sedicesimo - 1, 0x80, c, nota, 0));
            }
        }
        Numera(t);
        t.push_back(Fine(530 * 16 * sedicesimo));
        f.Tracce.push_back(t);
    }
    Intestazione(f, divisione);
    return Scrivi(f, "bench_tastiere_");
}

size_t NoteOn(const std::string& nome) {
    uint16_t d = 0;
    TArrayEventi eventi;
    LeggiTutteTracceMidi(nome, d, eventi);
    return static_cast<size_t>(std::count_if(eventi.begin(), eventi.end(), [](const TEventoMidi& e) {
        return e.ENotaOn();
    }));
}

void Rilevamento(benchmark::State& stato, const std::string& nome) {
    TCanaliInfoArray info;
    AnalizzaMidiCanali(nome, info);
    std::array<int32_t, 16> pan;
    std::array<double, 16> gain;
    std::array<int32_t, 16> programma;
    for (auto _ : stato) {
        benchmark::DoNotOptimize(RilevaEcoStrumentiRaddoppiati(nome, info, pan, gain, programma, 480));
    }
    int32_t gruppi = 0;
    for (int32_t p : pan) gruppi += p != -999;
    stato.SetLabel(std::to_string(gruppi) + " canali posizionati");
    stato.counters["note/s"] =
        benchmark::Counter(static_cast<double>(NoteOn(nome)), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_EcoDensa(benchmark::State& stato) {
    const std::string nome = Densa(static_cast<uint16_t>(stato.range(0)));
    Rilevamento(stato, nome);
    fs::remove(nome);
}
BENCHMARK(BM_EcoDensa)->Arg(960)->Arg(3840)->Unit(benchmark::kMillisecond);

void BM_EcoTastiere(benchmark::State& stato) {
    const std::string nome = Tastiere(static_cast<uint16_t>(stato.range(0)));
    Rilevamento(stato, nome);
    fs::remove(nome);
}
BENCHMARK(BM_EcoTastiere)->Arg(960)->Arg(3840)->Unit(benchmark::kMillisecond);

// A histogram of the size the detector makes at division 3840 (D = 3840, tolerance 120).
std::vector<int32_t> Istogramma() {
    TSequenza seq{42};
    std::vector<int32_t> h(2 * 3840 + 1);
    for (int32_t& v : h) v = static_cast<int32_t>(seq.Prossimo(5));
    return h;
}

void BM_MiglioreRitardoSommeProgressive(benchmark::State& stato) {
    const std::vector<int32_t> h = Istogramma();
    for (auto _ : stato) benchmark::DoNotOptimize(MiglioreRitardo(h, 3840, 3840, 120, 240));
}
BENCHMARK(BM_MiglioreRitardoSommeProgressive);

void BM_MiglioreRitardoSommaPerRitardo(benchmark::State& stato) {
    const std::vector<int32_t> h = Istogramma();
    const int64_t D = 3840, tol = 120, minLag = 240;
    for (auto _ : stato) {
        int64_t migliore = 0, punteggioMigliore = 0;
        for (int64_t lag = -D; lag <= D; ++lag) {
            if (std::llabs(lag) < minLag) continue;
            int64_t punteggio = 0;
            for (int64_t i = std::max<int64_t>(0, D + lag - tol); i <= std::min<int64_t>(2 * D, D + lag + tol); ++i) punteggio += h[static_cast<size_t>(i)];
            if (punteggio > punteggioMigliore) {
                punteggioMigliore = punteggio;
                migliore = lag;
            }
        }
        benchmark::DoNotOptimize(migliore);
    }
}
BENCHMARK(BM_MiglioreRitardoSommaPerRitardo);

// About 50,000 notes at 120 bpm: held chords on three channels, a bass, and eight channels of
// eighth notes mostly in the chord with the odd semitone against it.
TFileMidiTracce CanzoneStonature(bool notaAppesa) {
    TFileMidiTracce f;
    constexpr int64_t kQ = 480;
    constexpr int kBattute = 1400;
    const uint8_t accordi[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    TSequenza seq{7};
    for (uint8_t c = 0; c < 12; ++c) {
        TArrayEventi t;
        for (int b = 0; b < kBattute; ++b) {
            const uint8_t* accordo = accordi[b % 4];
            const int64_t b0 = b * 4 * kQ;
            if (c < 3) {
                t.push_back(Evento(b0, 0x90, c, accordo[c], 70));
                t.push_back(Evento(b0 + 4 * kQ - 10, 0x80, c, accordo[c], 0));
            } else if (c == 3) {
                t.push_back(Evento(b0, 0x90, c, static_cast<uint8_t>(accordo[0] - 24), 90));
                t.push_back(Evento(b0 + 2 * kQ, 0x80, c, static_cast<uint8_t>(accordo[0] - 24), 0));
            } else {
                for (int i = 0; i < 4; ++i) {
                    uint8_t nota = static_cast<uint8_t>(accordo[seq.Prossimo(3)] + 12);
                    if (seq.Prossimo(40) == 0) nota = static_cast<uint8_t>(nota + 1);
                    t.push_back(Evento(b0 + i * kQ, 0x90, c, nota, 80));
                    t.push_back(Evento(b0 + i * kQ + kQ - 40, 0x80, c, nota, 0));
                }
            }
        }
        if (notaAppesa && c == 11) t.push_back(Evento(0, 0x90, c, 40, 60));  // never released
        Numera(t);
        t.push_back(Fine(kBattute * 4 * kQ));
        f.Tracce.push_back(t);
    }
    Intestazione(f, static_cast<uint16_t>(kQ));
    return f;
}

void Stonature(benchmark::State& stato, bool notaAppesa) {
    TFileMidiTracce f = CanzoneStonature(notaAppesa);
    // Two copies: alternating between them makes every call analyse again.
    const std::string a = Scrivi(f, "bench_stonature_a_");
    const std::string b = Scrivi(f, "bench_stonature_b_");
    bool primo = true;
    for (auto _ : stato) {
        std::string uscita;
        benchmark::DoNotOptimize(CorreggiStonatureMidi(primo ? a : b, -1, uscita));
        if (!uscita.empty()) fs::remove(uscita);
        primo = !primo;
    }
    stato.counters["note/s"] = benchmark::Counter(static_cast<double>(NoteOn(a)), benchmark::Counter::kIsIterationInvariantRate);
    // The analysis's summary line, so the figures show that the song gave it work.
    std::string ultima;
    ImpostaStonatureLog([&](const std::string& riga) { ultima = riga; });
    std::string uscita;
    CorreggiStonatureMidi(primo ? a : b, -1, uscita);
    ImpostaStonatureLog(nullptr);
    if (!uscita.empty()) fs::remove(uscita);
    stato.SetLabel(ultima);
    fs::remove(a);
    fs::remove(b);
}

void BM_Stonature50000Note(benchmark::State& stato) { Stonature(stato, false); }
BENCHMARK(BM_Stonature50000Note)->Unit(benchmark::kMillisecond);

void BM_Stonature50000NoteConNotaAppesa(benchmark::State& stato) { Stonature(stato, true); }
BENCHMARK(BM_Stonature50000NoteConNotaAppesa)->Unit(benchmark::kMillisecond);

void BM_StonatureInCache(benchmark::State& stato) {
    TFileMidiTracce f = CanzoneStonature(false);
    const std::string a = Scrivi(f, "bench_stonature_c_");
    for (auto _ : stato) {
        std::string uscita;
        benchmark::DoNotOptimize(CorreggiStonatureMidi(a, 5, uscita));
        if (!uscita.empty()) fs::remove(uscita);
    }
    fs::remove(a);
}
BENCHMARK(BM_StonatureInCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
