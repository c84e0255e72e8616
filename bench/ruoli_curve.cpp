// The role map and the role gain curves of a 16-channel, 4-minute song (120 bars at 120 bpm):
// a sung guide with rests, an answering trumpet, sax solos in the rests, bass, pad, strings,
// strummed guitar, piano, organ, drums in sixteenths and six more melodic and chord parts.
// Stems are synthetic loudness profiles (2400 windows each) that follow where every channel
// plays. Side by side: a plain read and sort of the file (the floor of any map build), the map
// built from scratch, the map from its cache, the whole chain of rules with every letter of
// "*", rule Q, and the role curves written as channel volume. Counter: times real time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/bilancia_livelli.h"
#include "balance/curve_midi.h"
#include "balance/regola_q.h"
#include "balance/regole_ruoli.h"
#include "balance/regole_volume.h"
#include "balance/ruoli_mappa.h"
#include "midi/nome_temp.h"
#include "midi/passo_midi.h"
#include "midi/traccia_midi.h"
#include "platform/file_binario.h"

namespace {

namespace fs = std::filesystem;

constexpr uint16_t kDivisione = 480;
constexpr int64_t kSecondo = 960;  // ticks at 120 bpm
constexpr int kSecondi = 240;
constexpr double kDurataBrano = kSecondi;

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

struct TBrano {
    std::vector<TArrayEventi> Tracce = std::vector<TArrayEventi>(16);
    std::vector<std::vector<bool>> Suona = std::vector<std::vector<bool>>(16, std::vector<bool>(kSecondi * 10));

    void Nota(uint8_t c, int64_t inizio, int64_t durata, uint8_t nota, uint8_t velocita = 90) {
        Tracce[c].push_back(Evento(inizio, 0x90, c, nota, velocita));
        Tracce[c].push_back(Evento(inizio + durata, 0x80, c, nota, 0));
        const int64_t da = inizio * 10 / kSecondo;
        const int64_t a = std::min<int64_t>(kSecondi * 10 - 1, (inizio + durata) * 10 / kSecondo);
        for (int64_t w = da; w <= a; ++w) Suona[c][static_cast<size_t>(w)] = true;
    }
};

// Every 16 s the guide sings 10 s and rests 6; the trumpet answers the end of each phrase,
// the sax plays through the rests.
TBrano Brano() {
    TBrano b;
    TSequenza seq{20240607u};
    const uint8_t programmi[16] = {53, 56, 65, 33, 89, 48, 25, 0, 16, 0, 73, 11, 4, 61, 81, 52};
    for (uint8_t c = 0; c < 16; ++c) b.Tracce[c].push_back(Evento(0, 0xC0, c, programmi[c], 0));
    for (int64_t sezione = 0; sezione < kSecondi; sezione += 16) {
        for (int64_t t = sezione * kSecondo; t < (sezione + 10) * kSecondo; t += kSecondo / 2) {
            b.Nota(0, t, kSecondo * 9 / 20, static_cast<uint8_t>(60 + seq.Prossimo(12)));
        }
        for (int k = 0; k < 5; ++k) b.Nota(1, (sezione + 10) * kSecondo + 96 + k * 288, 240, static_cast<uint8_t>(70 + seq.Prossimo(10)));
        for (int64_t t = (sezione + 11) * kSecondo + 100; t < (sezione + 16) * kSecondo - 100; t += kSecondo / 4) {
            b.Nota(2, t, kSecondo / 4, static_cast<uint8_t>(60 + seq.Prossimo(17)));
        }
    }
    for (int64_t s = 0; s < kSecondi; ++s) {
        const int64_t t = s * kSecondo;
        b.Nota(3, t, kSecondo * 9 / 10, static_cast<uint8_t>(36 + seq.Prossimo(8)));
        if (s % 4 == 0) {
            for (uint8_t n : {60, 64, 67}) b.Nota(4, t, 4 * kSecondo - 10, n, 70);
            for (uint8_t n : {55, 62}) b.Nota(5, t, 4 * kSecondo - 10, n, 70);
        }
        for (int k = 0; k < 4; ++k) {
            for (uint8_t n : {52, 55, 59}) b.Nota(6, t + k * 240 + (n - 52) * 4, 200, n);
            b.Nota(7, t + k * 240, 220, static_cast<uint8_t>(60 + seq.Prossimo(12)));
            b.Nota(12, t + k * 240 + 120, 100, static_cast<uint8_t>(72 + seq.Prossimo(12)));
        }
        b.Nota(8, t, kSecondo - 20, 48, 60);
        for (int k = 0; k < 16; ++k) b.Nota(9, t + k * 60, 30, k % 4 == 0 ? 36 : (k % 4 == 2 ? 38 : 42));
        if (s % 8 < 4) {
            for (int k = 0; k < 2; ++k) b.Nota(10, t + k * 480, 400, static_cast<uint8_t>(65 + seq.Prossimo(12)));
        }
        b.Nota(11, t + 480, 400, static_cast<uint8_t>(76 + seq.Prossimo(5)));
        if (s % 2 == 0) b.Nota(13, t, 2 * kSecondo - 10, static_cast<uint8_t>(48 + seq.Prossimo(12)));
        for (int k = 0; k < 8; ++k) b.Nota(14, t + k * 120, 100, static_cast<uint8_t>(60 + seq.Prossimo(24)));
        if (s % 4 == 2) b.Nota(15, t, 2 * kSecondo, 67, 60);
    }
    return b;
}

struct TBanco {
    std::string Midi;
    std::vector<std::string> Stem;
    TProfiliLoudness Profili;
    std::vector<int32_t> Programmi;
    std::vector<bool> Misurati = std::vector<bool>(16, true);
    std::vector<double> Statici = std::vector<double>(16, 0.0);

    TBanco() {
        TBrano b = Brano();
        TFileMidiTracce f;
        f.Intestazione = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 16, kDivisione >> 8, kDivisione & 0xFF};
        for (TArrayEventi& t : b.Tracce) {
            std::stable_sort(t.begin(), t.end(), [](const TEventoMidi& x, const TEventoMidi& y) { return x.Tick < y.Tick; });
            for (size_t i = 0; i < t.size(); ++i) t[i].Ordine = static_cast<int32_t>(i);
            TEventoMidi fine;
            fine.Tick = t.back().Tick;
            fine.Tipo = 0xFF;
            fine.TipoMeta = kMetaFineTraccia;
            t.push_back(fine);
        }
        f.Tracce = b.Tracce;
        Midi = NomeFileTempUnico("bench_ruoli_", ".mid");
        platform::ScriviFileBinario(Midi, ScriviFileMidiTracce(f));
        TSequenza seq{7u};
        const double livelli[16] = {-16, -14, -15, -20, -24, -23, -19, -18, -22, -15, -17, -21, -19, -22, -18, -25};
        for (int32_t c = 0; c < 16; ++c) {
            Stem.push_back("/tmp/brano_ch" + std::to_string(c + 1) + ".wav");
            Programmi.push_back(c == kCanaleBatteria ? 128 : b.Tracce[static_cast<size_t>(c)].front().Dato1);
            TProfiloLoudness p(kSecondi * 10);
            for (size_t w = 0; w < p.size(); ++w) {
                p[w] = b.Suona[static_cast<size_t>(c)][w] ? livelli[c] + seq.Prossimo(80) * 0.1 - 4.0 : -70.0;
            }
            Profili.push_back(std::move(p));
        }
    }
    ~TBanco() { fs::remove(Midi); }
};

TBanco& Banco() {
    static TBanco banco;
    return banco;
}

void Prepara() {
    ReimpostaStatoRegoleVolume();
    ImpostaBilanciaAttiva(true);
    StatoRegoleVolume.LivellaStrumentiAttivo = true;
    ReimpostaStatoMappaRuoli();
}

void TempoReale(benchmark::State& stato) {
    stato.counters["x tempo reale"] = benchmark::Counter(kDurataBrano, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LetturaBrano(benchmark::State& stato) {
    for (auto _ : stato) {
        uint16_t d = 0;
        TArrayEventi eventi;
        LeggiTutteTracceMidi(Banco().Midi, d, eventi);
        OrdinaEventi(eventi);
        benchmark::DoNotOptimize(eventi.data());
    }
    TempoReale(stato);
}
BENCHMARK(BM_LetturaBrano)->Unit(benchmark::kMillisecond);

void BM_MappaRuoli(benchmark::State& stato) {
    Prepara();
    bool flag = false;
    for (auto _ : stato) {
        flag = !flag;  // another guide flag each time: always a rebuild
        benchmark::DoNotOptimize(PreparaRuoli(Banco().Midi, 0, flag));
    }
    TempoReale(stato);
}
BENCHMARK(BM_MappaRuoli)->Unit(benchmark::kMillisecond);

void BM_MappaRuoliCache(benchmark::State& stato) {
    Prepara();
    PreparaRuoli(Banco().Midi, 0, true);
    for (auto _ : stato) benchmark::DoNotOptimize(PreparaRuoli(Banco().Midi, 0, true));
}
BENCHMARK(BM_MappaRuoliCache)->Unit(benchmark::kMicrosecond);

// Every rule of "*" with balance and levelling on, the map taken from its cache.
void BM_CurveRuoli(benchmark::State& stato) {
    Prepara();
    ImpostaRiferimentoVolume(5, 30.0, -3.0);
    TBanco& b = Banco();
    TInviluppiRuoli curve;
    std::string rapporto;
    for (auto _ : stato) {
        benchmark::DoNotOptimize(CalcolaGuadagniRuoli({b.Stem, b.Profili, b.Programmi, b.Misurati, b.Statici, 0, true},
                                                      b.Midi, curve, rapporto));
    }
    stato.SetLabel(std::to_string(rapporto.size()) + " caratteri di rapporto");
    TempoReale(stato);
}
BENCHMARK(BM_CurveRuoli)->Unit(benchmark::kMillisecond);

// The same from scratch: the map built and then every rule.
void BM_MappaECurve(benchmark::State& stato) {
    Prepara();
    TBanco& b = Banco();
    TInviluppiRuoli curve;
    std::string rapporto;
    for (auto _ : stato) {
        ReimpostaStatoMappaRuoli();
        benchmark::DoNotOptimize(CalcolaGuadagniRuoli({b.Stem, b.Profili, b.Programmi, b.Misurati, b.Statici, 0, true},
                                                      b.Midi, curve, rapporto));
    }
    TempoReale(stato);
}
BENCHMARK(BM_MappaECurve)->Unit(benchmark::kMillisecond);

void BM_RegolaQ(benchmark::State& stato) {
    Prepara();
    TBanco& b = Banco();
    PreparaRuoli(b.Midi, 0, true);
    StatoMappaRuoli.ProgrammiStemRuoli = b.Programmi;
    TInviluppiRuoli curve;
    std::string rapporto;
    for (auto _ : stato) benchmark::DoNotOptimize(CalcolaLimitiPicchiAcustici(b.Stem, b.Profili, curve, rapporto));
    TempoReale(stato);
}
BENCHMARK(BM_RegolaQ)->Unit(benchmark::kMillisecond);

void BM_CurveMidi(benchmark::State& stato) {
    Prepara();
    TBanco& b = Banco();
    TInviluppiRuoli curve;
    std::string rapporto;
    CalcolaGuadagniRuoli({b.Stem, b.Profili, b.Programmi, b.Misurati, b.Statici, 0, true}, b.Midi, curve, rapporto);
    uint16_t d = 0;
    TArrayEventi eventi;
    LeggiTutteTracceMidi(b.Midi, d, eventi);
    for (auto _ : stato) {
        TArrayEventi copia = eventi;
        ApplicaBilanciamentoRuoliMidi(copia, d, curve, b.Statici);
        benchmark::DoNotOptimize(copia.data());
    }
    TempoReale(stato);
}
BENCHMARK(BM_CurveMidi)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
