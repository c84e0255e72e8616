// OrdinaEventi merges runs already in order and sorts lists of many short runs: either way
// the result must be exactly that of a stable sort by Tick, then Ordine.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "midi/traccia_midi.h"

namespace {

// `runs` stretches in order, one after the other as the tracks of a merged file; keys are
// drawn from a narrow range so that equal Tick and Ordine occur within and across runs.
// Dato1/Dato2 number the events so that a moved event can be told apart from its equals.
TArrayEventi ListaARun(size_t runs, size_t eventiPerRun, uint32_t seme) {
    std::mt19937 caso(seme);
    std::uniform_int_distribution<int> passo(0, 2);
    std::uniform_int_distribution<int32_t> ordine(-2, 2);
    TArrayEventi lista;
    for (size_t r = 0; r < runs; ++r) {
        int64_t tick = 0;
        int32_t ultimo = 0;
        for (size_t i = 0; i < eventiPerRun; ++i) {
            const int avanti = passo(caso);
            tick += avanti;
            TEventoMidi e;
            e.Tick = tick;
            // Within a tick the keys do not go down, so the stretch stays one run.
            e.Ordine = (avanti == 0 && i > 0) ? std::min(2, ultimo + passo(caso) / 2) : ordine(caso);
            ultimo = e.Ordine;
            e.Dato1 = static_cast<uint8_t>(lista.size() & 0x7F);
            e.Dato2 = static_cast<uint8_t>((lista.size() >> 7) & 0x7F);
            e.Dati = {static_cast<uint8_t>(lista.size() >> 14)};
            lista.push_back(e);
        }
    }
    return lista;
}

bool Uguali(const TArrayEventi& a, const TArrayEventi& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TEventoMidi& x, const TEventoMidi& y) {
        return x.Tick == y.Tick && x.Ordine == y.Ordine && x.Dato1 == y.Dato1 && x.Dato2 == y.Dato2 &&
               x.Dati == y.Dati;
    });
}

struct CasoRun {
    size_t runs;
    size_t eventiPerRun;
};

class OrdinaARun : public ::testing::TestWithParam<CasoRun> {};

TEST_P(OrdinaARun, SameAsStableSort) {
    for (uint32_t seme = 1; seme <= 3; ++seme) {
        TArrayEventi lista = ListaARun(GetParam().runs, GetParam().eventiPerRun, seme);
        TArrayEventi attesa = lista;
        std::stable_sort(attesa.begin(), attesa.end(), [](const TEventoMidi& a, const TEventoMidi& b) {
            return a.Tick != b.Tick ? a.Tick < b.Tick : a.Ordine < b.Ordine;
        });
        OrdinaEventi(lista);
        EXPECT_TRUE(Uguali(lista, attesa)) << "seed " << seme;
    }
}

// Few long runs are merged; past about a thousand runs the list is sorted instead.
INSTANTIATE_TEST_SUITE_P(Forme, OrdinaARun,
                         ::testing::Values(CasoRun{1, 2000}, CasoRun{2, 1000}, CasoRun{14, 500}, CasoRun{1000, 5},
                                           CasoRun{1100, 5}, CasoRun{3000, 4}, CasoRun{1, 1}),
                         [](const ::testing::TestParamInfo<CasoRun>& p) {
                             return std::to_string(p.param.runs) + "runsOf" + std::to_string(p.param.eventiPerRun);
                         });

}  // namespace
