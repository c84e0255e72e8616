// The bass, wind and guitar figure passes of the expression corrector, each on its track in
// memory: on adversarial single-channel inputs of N = 25,000, 50,000 and 100,000 notes or
// bends, and on every track of the dense 16-channel song at lengths 1, 2 and 4 (about
// 200,000, 400,000 and 800,000 events). The O(N) fit and its RMS show whether a pass grows
// linearly; the copy of the input before each run is not timed.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <vector>

#include "midi/correttore_tipi.h"
#include "support/canzone_densa.h"

namespace {

// Ticks per quarter note. It sets the chord spacing in BendOgniTick and is handed to the passes,
// so the tracks built here and the passes count time in the same unit.
constexpr int32_t kDivisione = 480;
// Every event built here sits on this channel and the single-track benchmarks select it with
// Solo(kCanale). The two must agree, or a pass would be timed on a track with none of its
// channels.
constexpr uint8_t kCanale = 1;

// Tipo holds the status with a zero low nibble, because the channel goes in its own field. Ordine
// is left for Ordinata to assign.
TEventoMidi Evento(int64_t tick, uint8_t tipo, uint8_t d1, uint8_t d2) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = tipo;
    e.Canale = kCanale;
    e.Dato1 = d1;
    e.Dato2 = d2;
    return e;
}

// valore is an offset from the wheel's centre and must lie in -8192..8191 for both halves to fit 7
// bits. The low half goes first: -3000 gives w = 5192 = 40 * 128 + 72, so Dato1 is 72 and Dato2 is
// 40.
TEventoMidi Bend(int64_t tick, int32_t valore) {
    const int32_t w = valore + 8192;
    return Evento(tick, 0xE0, static_cast<uint8_t>(w & 127), static_cast<uint8_t>(w >> 7));
}

// The stable sort keeps events of one tick in the order they were pushed, so each generator
// decides its ties by its push order. Ordine is numbered only after sorting, so that it matches
// the final position.
TArrayEventi Ordinata(TArrayEventi t) {
    std::stable_sort(t.begin(), t.end(), [](const TEventoMidi& a, const TEventoMidi& b) { return a.Tick < b.Tick; });
    for (size_t i = 0; i < t.size(); ++i) t[i].Ordine = static_cast<int32_t>(i);
    return t;
}

// n repeated notes of one pitch, each struck before the last one ends, with a bend between
// every two attacks: equal-pitch overlaps all the way.
TArrayEventi NoteRipetute(int64_t n) {
    TArrayEventi t;
    for (int64_t i = 0; i < n; ++i) {
        // With i = 0 and 1 the strikes fall at ticks 0 and 10 and the first release at 15, after
        // the second strike. Velocity cycles through 60..119, which stays within 7 bits.
        t.push_back(Evento(10 * i, 0x90, 40, static_cast<uint8_t>(60 + i % 60)));
        t.push_back(Evento(10 * i + 15, 0x80, 40, 0));
        // This bend shares its tick with the release of the note before (tick 15 for i = 1). The
        // release was pushed first, so it stays first after sorting.
        t.push_back(Bend(10 * i + 5, i % 2 ? 3000 : -3000));
    }
    return Ordinata(std::move(t));
}

// n notes trilling a semitone 50 ms apart under a wheel held off centre: one endless chain of
// slide steps and grace groups that is never converted or absorbed.
TArrayEventi TrilloInfinito(int64_t n) {
    // The only bend of the track: pushed first, it precedes the note at tick 0, and nothing brings
    // the wheel back to centre afterwards.
    TArrayEventi t = {Bend(0, 1000)};
    for (int64_t i = 0; i < n; ++i) {
        // The 48 ticks make 50 ms at 500,000 microseconds per quarter: 48 / 480 * 500 ms. Each
        // note lasts 40 ticks, so 8 ticks of silence separate it from the next and no two notes
        // overlap.
        t.push_back(Evento(48 * i, 0x90, static_cast<uint8_t>(64 + i % 2), 100));
        t.push_back(Evento(48 * i + 40, 0x80, static_cast<uint8_t>(64 + i % 2), 0));
    }
    return Ordinata(std::move(t));
}

// A bend on every tick under two-note chords held for a quarter note each.
TArrayEventi BendOgniTick(int64_t n) {
    TArrayEventi t;
    // Here n counts ticks, not notes. The wheel climbs from -2000 to 1999 over 4,000 ticks, then
    // jumps back to -2000.
    for (int64_t tick = 0; tick < n; ++tick) t.push_back(Bend(tick, static_cast<int32_t>(tick % 4000) - 2000));
    for (int64_t tick = 0; tick < n; tick += kDivisione)
        for (const uint8_t nota : {40, 43}) {
            // The offset nota - 40 staggers the chord: note 40 starts on the beat and note 43
            // three ticks later. Both end one tick before the next chord, so equal pitches never
            // overlap.
            t.push_back(Evento(tick + (nota - 40), 0x90, nota, 90));
            t.push_back(Evento(tick + kDivisione - 1, 0x80, nota, 0));
        }
    return Ordinata(std::move(t));
}

TCanaliPasso Solo(uint8_t c) {
    TCanaliPasso s{};
    s[c] = true;
    return s;
}

const TMappaTempo kTempoFisso;

using TPassoTraccia = std::function<void(TArrayEventi&)>;

// The input is built once per call, outside the timed loop. Each iteration needs its own copy
// because the pass edits the track in place, and a second run would otherwise start from already
// corrected events.
void MisuraTraccia(benchmark::State& stato, TArrayEventi (*ingresso)(int64_t), const TPassoTraccia& passo) {
    const TArrayEventi modello = ingresso(stato.range(0));
    for (auto _ : stato) {
        stato.PauseTiming();
        TArrayEventi t = modello;
        stato.ResumeTiming();
        passo(t);
        benchmark::DoNotOptimize(t.data());
    }
    // The fit uses the argument n, while the counter gives the real number of events: for n =
    // 25,000 NoteRipetute makes 75,000 and BendOgniTick 25,212 (53 chords of four events each).
    stato.SetComplexityN(stato.range(0));
    stato.counters["eventi"] = static_cast<double>(modello.size());
}

// ---- The dense song -------------------------------------------------------------------

struct TCanzone {
    std::vector<TArrayEventi> Tracce;
    TMappaTempo Mappa;
    size_t Eventi = 0;
};

const TCanzone& Canzone(int lunghezza) {
    // The library may call a benchmark function several times while it settles the iteration
    // count, so each length is built once and kept. References into a std::map stay valid when
    // other lengths are added.
    static std::map<int, TCanzone> fatte;
    TCanzone& c = fatte[lunghezza];
    if (c.Tracce.empty()) {
        TFileMidiTracce file = canzone_densa::CanzoneDensa(lunghezza);
        // The events must be counted before the tracks are moved out of file on the next line.
        c.Eventi = canzone_densa::ContaEventi(file);
        c.Tracce = std::move(file.Tracce);
        // Tempo changes are read from the first track only, in track order, and fill two parallel
        // lists: entry i of Tick belongs to entry i of Microsecondi.
        for (const TEventoMidi& e : c.Tracce[0])
            if (e.Tipo == 0xFF && e.TipoMeta == 0x51 && e.Dati.size() >= 3) {
                c.Mappa.Tick.push_back(e.Tick);
                // The tempo is a 24-bit number, high byte first: 07 A1 20 gives 500,000
                // microseconds per quarter, or 120 beats a minute.
                c.Mappa.Microsecondi.push_back(e.Dati[0] << 16 | e.Dati[1] << 8 | e.Dati[2]);
            }
    }
    return c;
}

// Channels of the dense song by what they play.
TCanaliPasso Canali(std::initializer_list<uint8_t> canali) {
    TCanaliPasso s{};
    for (const uint8_t c : canali) s[c] = true;
    return s;
}
const TCanaliPasso kChitarre = Canali({2, 8});
// The union of kChitarre and kBassi written out by hand, so a change to either set has to be
// repeated here.
const TCanaliPasso kChitarreBassi = Canali({1, 2, 8});
const TCanaliPasso kBassi = Canali({1});
const TCanaliPasso kFiati = Canali({4, 5, 11, 14});
// Left empty, as is kPercussioni: the passes still take the argument, but no channel is selected
// by it.
const TCanaliPasso kOttoni = Canali({});
const TCanaliPasso kAnce = Canali({4, 11});
const TCanaliPasso kPercussioni = Canali({});

using TPassoCanzone = std::function<void(std::vector<TArrayEventi>&, const TMappaTempo&)>;

void MisuraCanzone(benchmark::State& stato, const TPassoCanzone& passo) {
    const TCanzone& canzone = Canzone(static_cast<int>(stato.range(0)));
    for (auto _ : stato) {
        stato.PauseTiming();
        // The cached song is shared by all the song benchmarks, so the pass works on a copy. The
        // tempo map is passed as const and needs none.
        std::vector<TArrayEventi> tracce = canzone.Tracce;
        stato.ResumeTiming();
        passo(tracce, canzone.Mappa);
        benchmark::DoNotOptimize(tracce.data());
    }
    // The argument is only a length of 1, 2 or 4, so the fit uses the song's event count instead.
    stato.SetComplexityN(static_cast<int64_t>(canzone.Eventi));
}

// Runs a per-track pass on every track, as the corrector does.
TPassoCanzone OgniTraccia(std::function<void(TArrayEventi&, std::vector<TArrayEventi>&, const TMappaTempo&)> passo) {
    // passo is captured by value because the returned function outlives this call. Each t is an
    // element of tracce, so a pass that receives both must not add or remove tracks while it holds
    // t.
    return [passo](std::vector<TArrayEventi>& tracce, const TMappaTempo& mappa) {
        for (TArrayEventi& t : tracce) passo(t, tracce, mappa);
    };
}

// ---- Passes ---------------------------------------------------------------------------

void Ribattuti(TArrayEventi& t, const TCanaliPasso& canali) {
    // One flag per event of the incoming track, all false. Creating them is part of the measured
    // time.
    TMarcheEventi marche(t.size(), false);
    UnisciRibattutiChitarraDistorta(t, canali, marche, 40, 3, 60);
    benchmark::DoNotOptimize(marche.size());
}

void BM_BassoRipetute(benchmark::State& s) {
    MisuraTraccia(s, NoteRipetute, [](TArrayEventi& t) { BendInNoteBasso(t, Solo(kCanale), kTempoFisso, kDivisione); });
}
void BM_BassoBendOgniTick(benchmark::State& s) {
    MisuraTraccia(s, BendOgniTick, [](TArrayEventi& t) { BendInNoteBasso(t, Solo(kCanale), kTempoFisso, kDivisione); });
}
void BM_BendFiatiRipetute(benchmark::State& s) {
    MisuraTraccia(s, NoteRipetute, [](TArrayEventi& t) {
        NeutralizzaBendAccordiFiati(t, Solo(kCanale), TCanaliPasso{}, kTempoFisso, kDivisione);
    });
}
void BM_BendFiatiOgniTick(benchmark::State& s) {
    MisuraTraccia(s, BendOgniTick, [](TArrayEventi& t) {
        NeutralizzaBendAccordiFiati(t, Solo(kCanale), TCanaliPasso{}, kTempoFisso, kDivisione);
    });
}
void BM_VelocityFiatiRipetute(benchmark::State& s) {
    MisuraTraccia(s, NoteRipetute, [](TArrayEventi& t) {
        std::vector<TArrayEventi> tracce(1);
        // The pass wants a list of tracks. Swapping moves the buffer without copying events, and
        // the second swap puts the result back in t, where MisuraTraccia reads it.
        tracce[0].swap(t);
        BilanciaVelocityFiati(tracce, Solo(kCanale), TCanaliPasso{}, kDivisione);
        tracce[0].swap(t);
    });
}
void BM_RibattutiRipetute(benchmark::State& s) {
    MisuraTraccia(s, NoteRipetute, [](TArrayEventi& t) { Ribattuti(t, Solo(kCanale)); });
}
void BM_DiradaTrillo(benchmark::State& s) {
    MisuraTraccia(s, TrilloInfinito,
                  [](TArrayEventi& t) { DiradaFigureVelociChitarre(t, Solo(kCanale), kTempoFisso, kDivisione); });
}
void BM_ScivolateTrillo(benchmark::State& s) {
    MisuraTraccia(s, TrilloInfinito, [](TArrayEventi& t) {
        ConvertiScivolate(t, Solo(kCanale), TCanaliPasso{}, kTempoFisso, kDivisione);
    });
}
void BM_AbbellimentiTrillo(benchmark::State& s) {
    MisuraTraccia(s, TrilloInfinito,
                  [](TArrayEventi& t) { AssorbiAbbellimentiAccordo(t, Solo(kCanale), kTempoFisso, kDivisione); });
}
void BM_ScivolateBendOgniTick(benchmark::State& s) {
    MisuraTraccia(s, BendOgniTick, [](TArrayEventi& t) {
        ConvertiScivolate(t, Solo(kCanale), TCanaliPasso{}, kTempoFisso, kDivisione);
    });
}

void BM_CanzoneBasso(benchmark::State& s) {
    MisuraCanzone(s, OgniTraccia([](TArrayEventi& t, std::vector<TArrayEventi>&, const TMappaTempo& m) {
                      BendInNoteBasso(t, kBassi, m, kDivisione);
                  }));
}
void BM_CanzoneBendFiati(benchmark::State& s) {
    MisuraCanzone(s, OgniTraccia([](TArrayEventi& t, std::vector<TArrayEventi>&, const TMappaTempo& m) {
                      NeutralizzaBendAccordiFiati(t, kFiati, kOttoni, m, kDivisione);
                  }));
}
void BM_CanzoneVelocityFiati(benchmark::State& s) {
    // This pass takes all the tracks in one call, so it is not wrapped in OgniTraccia.
    MisuraCanzone(s, [](std::vector<TArrayEventi>& tracce, const TMappaTempo&) {
        BilanciaVelocityFiati(tracce, kAnce, kPercussioni, kDivisione);
    });
}
void BM_CanzoneRibattuti(benchmark::State& s) {
    MisuraCanzone(s, OgniTraccia([](TArrayEventi& t, std::vector<TArrayEventi>&, const TMappaTempo&) {
                      Ribattuti(t, Canali({8}));
                  }));
}
void BM_CanzoneTerze(benchmark::State& s) {
    MisuraCanzone(s, OgniTraccia([](TArrayEventi& t, std::vector<TArrayEventi>& tracce, const TMappaTempo&) {
                      // The pass gets the current track and also the whole list that contains it.
                      CorreggiTerzeAccordiChitarra(t, kChitarre, 30, kDivisione, tracce);
                  }));
}
void BM_CanzoneDirada(benchmark::State& s) {
    MisuraCanzone(s, OgniTraccia([](TArrayEventi& t, std::vector<TArrayEventi>&, const TMappaTempo& m) {
                      DiradaFigureVelociChitarre(t, kChitarre, m, kDivisione);
                  }));
}
void BM_CanzoneScivolate(benchmark::State& s) {
    MisuraCanzone(s, OgniTraccia([](TArrayEventi& t, std::vector<TArrayEventi>&, const TMappaTempo& m) {
                      ConvertiScivolate(t, kChitarreBassi, kChitarre, m, kDivisione);
                  }));
}
void BM_CanzoneAbbellimenti(benchmark::State& s) {
    MisuraCanzone(s, OgniTraccia([](TArrayEventi& t, std::vector<TArrayEventi>&, const TMappaTempo& m) {
                      AssorbiAbbellimentiAccordo(t, kChitarreBassi, m, kDivisione);
                  }));
}

// The sizes double, so the time of a linear pass should roughly double from row to row, while a
// quadratic one would take four times as long.
#define AVVERSARIO(nome) \
    BENCHMARK(nome)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)
#define CANZONE(nome) BENCHMARK(nome)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)

AVVERSARIO(BM_BassoRipetute);
AVVERSARIO(BM_BassoBendOgniTick);
AVVERSARIO(BM_BendFiatiRipetute);
AVVERSARIO(BM_BendFiatiOgniTick);
AVVERSARIO(BM_VelocityFiatiRipetute);
AVVERSARIO(BM_RibattutiRipetute);
AVVERSARIO(BM_DiradaTrillo);
AVVERSARIO(BM_ScivolateTrillo);
AVVERSARIO(BM_AbbellimentiTrillo);
AVVERSARIO(BM_ScivolateBendOgniTick);

CANZONE(BM_CanzoneBasso);
CANZONE(BM_CanzoneBendFiati);
CANZONE(BM_CanzoneVelocityFiati);
CANZONE(BM_CanzoneRibattuti);
CANZONE(BM_CanzoneTerze);
CANZONE(BM_CanzoneDirada);
CANZONE(BM_CanzoneScivolate);
CANZONE(BM_CanzoneAbbellimenti);

}  // namespace

// Stays outside the unnamed namespace because it defines main.
BENCHMARK_MAIN();
