/*
 * Divides the song into slots of two beats and works out how far each channel must come down in
 * each slot to stay below the guide. CalcolaGuadagniCanto sizes a TGriglia, which the helpers then
 * fill in a fixed order: guide coverage, short gaps, energies, raw gains. The order matters,
 * because Energie ignores melodic notes in slots not marked as sung and the gain functions read
 * its sums. The raw gains are smoothed at the end and the lowered slots counted.
 */
#include <algorithm>
#include <cmath>

#include "analysis/proteggi_canto_griglia.h"
#include "midi/evento_midi.h"
#include "platform/cede_ui.h"

namespace {


// The value of the last point at or before tick in a sorted list, or predefinito before the first.
// With points 100 at tick 0 and 64 at tick 480, tick 479 gives 100 and tick 480 gives 64.
int32_t ValoreCc(const TCcLista& lista, int64_t tick, int32_t predefinito) {
    auto dopo = std::upper_bound(lista.begin(), lista.end(), tick,
                                 [](int64_t t, const TCcPunto& p) { return t < p.Tick; });
    return dopo == lista.begin() ? predefinito : std::prev(dopo)->Valore;
}

// (2 x[s] + x[s-1] + x[s+1]) / 4, a missing neighbour at either end replaced by x[s].
std::vector<double> Smussa(const std::vector<double>& x) {
    std::vector<double> y(x.size());
    for (size_t s = 0; s < x.size(); ++s) {
        const double prima = s > 0 ? x[s - 1] : x[s];
        const double dopo = s + 1 < x.size() ? x[s + 1] : x[s];
        // The weights add up to 1, so level stretches stay as they are: {1, 0.6, 1} becomes {0.9,
        // 0.8, 0.9}.
        y[s] = (2.0 * x[s] + prima + dopo) / 4.0;
    }
    return y;
}

// Every vector has N entries, one per slot. LivelloGuida has meaning only where Attivo is set, and
// a Grezzo of 1.0 leaves the slot unchanged.
struct TGriglia {
    int64_t L = 1;
    size_t N = 0;
    std::vector<bool> Attivo;
    std::vector<double> LivelloGuida;
    std::vector<int32_t> Colpi;
    std::vector<double> EnergiaBatteria;
    std::array<std::vector<double>, 16> Energia;
    std::array<std::vector<int32_t>, 16> Conteggio;
    std::array<std::vector<double>, 16> Grezzo;  // gains before smoothing

    size_t Slot(int64_t tick) const { return static_cast<size_t>(tick / L); }
    // The sign test comes first because a small negative tick would divide to slot 0.
    bool Dentro(int64_t tick) const { return tick >= 0 && static_cast<size_t>(tick / L) < N; }
};

void CoperturaGuida(const std::vector<TNotaGuida>& guida, TGriglia& g) {
    for (const TNotaGuida& n : guida) {
        const int64_t prima = std::max<int64_t>(n.Inizio / g.L, 0);
        // Fine is exclusive: with L = 960 a note from 0 to 960 covers slot 0 alone.
        const int64_t ultima = std::min<int64_t>((n.Fine - 1) / g.L, static_cast<int64_t>(g.N) - 1);
        for (int64_t s = prima; s <= ultima; ++s) {
            g.Attivo[static_cast<size_t>(s)] = true;
            g.LivelloGuida[static_cast<size_t>(s)] = std::max(g.LivelloGuida[static_cast<size_t>(s)], n.Livello);
        }
    }
    // Sung slots are held within 85..100, so a quiet guide does not drag the parts around it down
    // with it.
    for (size_t s = 0; s < g.N; ++s)
        if (g.Attivo[s]) g.LivelloGuida[s] = std::clamp(g.LivelloGuida[s], 85.0, 100.0);
}

// Short breaths of the singer (one or two slots) count as singing, at the level before them.
void Colma(TGriglia& g) {
    size_t s = 0;
    while (s < g.N) {
        if (g.Attivo[s]) {
            ++s;
            continue;
        }
        size_t fine = s;
        while (fine < g.N && !g.Attivo[fine]) ++fine;
        // Gaps at the start or end of the song are not breaths and stay silent. Slot s - 1 is sung
        // whenever s is above 0 here, so its level can be copied.
        if (s > 0 && fine < g.N && fine - s <= 2)
            for (size_t k = s; k < fine; ++k) {
                g.Attivo[k] = true;
                g.LivelloGuida[k] = g.LivelloGuida[s - 1];
            }
        s = fine;
    }
}

void Energie(const TIngressoGriglia& in, TGriglia& g) {
    for (const TArrayEventi& traccia : *in.Lavoro)
        for (const TEventoMidi& e : traccia) {
            CedeUI();
            if (!e.ENotaOn() || !g.Dentro(e.Tick)) continue;
            const size_t s = g.Slot(e.Tick);
            const double livello = in.Controlli->Livello(e.Canale, e.Tick, e.Dato2);
            // Drum hits are counted even where the guide is silent, since the density of a slot
            // also draws on its neighbours.
            if (e.Canale == kCanaleBatteria) {
                ++g.Colpi[s];
                g.EnergiaBatteria[s] += livello * livello;
                continue;
            }
            const TClasseCanale classe = in.Classi[e.Canale];
            if (classe == TClasseCanale::ccNessuna || !g.Attivo[s]) continue;
            if (classe == TClasseCanale::ccAccompagnamento && (e.Dato1 < in.Basso || e.Dato1 > in.Alto)) continue;
            g.Energia[e.Canale][s] += livello * livello;
            ++g.Conteggio[e.Canale][s];
        }
}

// Callers must make sure the slot has at least one counted note, or this divides by zero.
double Rms(const TGriglia& g, int32_t c, size_t s) {
    return std::sqrt(g.Energia[c][s] / g.Conteggio[c][s]);
}

void GuadagniAccompagnamento(const TIngressoGriglia& in, const std::vector<double>& densita, TGriglia& g) {
    // Slow songs allow deeper cuts. At 80 beats per minute or less the floors are 0.45 and 0.4, at
    // 110 or more 0.65 and 0.6, and at 95 they are 0.55 and 0.5.
    const double t = std::clamp((in.Tempo - 80.0) / 30.0, 0.0, 1.0);
    const double gMin = 0.45 + 0.2 * t;
    const double pMin = 0.4 + 0.2 * t;
    for (size_t s = 0; s < g.N; ++s) {
        if (!g.Attivo[s]) continue;
        std::array<double, 16> rms{};
        double somma = 0.0, massimo = 0.0;
        for (int32_t c = 0; c < 16; ++c) {
            if (g.Conteggio[c][s] == 0 || in.Classi[c] == TClasseCanale::ccBasso) continue;
            rms[c] = Rms(g, c, s);
            somma += rms[c] * rms[c];
            massimo = std::max(massimo, rms[c]);
        }
        const double fattorePiano = 0.6 + 0.3 * densita[s];
        // Busier drums raise the target: a guide at 100 allows 35 with no hits and 60 at full
        // density.
        const double bersaglio = g.LivelloGuida[s] * (0.35 + 0.25 * densita[s]);
        if (massimo <= 0.0 || bersaglio * bersaglio >= somma) continue;
        double forti = 0.0;
        // Channels below a tenth of the loudest are not turned down; their energy is taken off the
        // target instead. Channels at 80 and 60 with a target of 60 give sqrt(3600 / 10000) = 0.6.
        for (double r : rms)
            if (r >= 0.1 * massimo) forti += r * r;
        const double resto = somma - forti;
        if (forti <= 0.0) continue;
        const double spazio = bersaglio * bersaglio - resto;
        double guadagno = spazio > 0.0 ? std::sqrt(spazio / forti) : gMin;
        guadagno = std::min(std::max(guadagno, gMin), 1.0);
        for (int32_t c = 0; c < 16; ++c) {
            if (rms[c] <= 0.0 || rms[c] < 0.1 * massimo) continue;
            const bool piano = in.PrimoProgramma[c] >= 0 && in.PrimoProgramma[c] <= 7;
            // Pianos, programs 0 to 7, go lower than the rest and have their own floor: 0.6 at
            // full density becomes 0.54.
            g.Grezzo[c][s] = piano ? std::max(guadagno * fattorePiano, pMin) : guadagno;
        }
    }
}

void GuadagniBatteria(const TGriglia& gr, std::vector<double>& guadagno) {
    for (size_t s = 0; s < gr.N; ++s) {
        if (!gr.Attivo[s] || gr.Colpi[s] == 0) continue;
        const double rms = std::sqrt(gr.EnergiaBatteria[s] / gr.Colpi[s]);
        // Aims the drums at 70 percent of the guide: with both at 85 the gain is 0.7. A silent
        // slot keeps 1.0 and avoids the division.
        const double g = rms == 0.0 ? 1.0 : gr.LivelloGuida[s] * 0.7 / rms;
        guadagno[s] = std::clamp(g, 0.68, 1.0);
    }
}

void GuadagniBasso(const TIngressoGriglia& in, TGriglia& g) {
    for (int32_t c = 0; c < 16; ++c) {
        if (in.Classi[c] != TClasseCanale::ccBasso) continue;
        for (size_t s = 0; s < g.N; ++s) {
            if (!g.Attivo[s] || g.Conteggio[c][s] == 0) continue;
            const double rms = Rms(g, c, s);
            // The bass may reach 85 percent of the guide. Guide 85 against bass 100 gives 0.7225,
            // which the floor lifts to 0.75.
            g.Grezzo[c][s] = std::clamp(rms == 0.0 ? 1.0 : g.LivelloGuida[s] * 0.85 / rms, 0.75, 1.0);
        }
    }
}

}  // namespace

double TControlliCanali::Livello(int32_t canale, int64_t tick, int32_t velocita) const {
    // Before the first controller, volume counts as 100 and expression as 127, so velocity 100
    // gives about 78.7.
    const double volume = ValoreCc(Volume[canale], tick, 100);
    const double espressione = ValoreCc(Espressione[canale], tick, 127);
    return (volume / 127.0) * (velocita / 127.0) * (espressione / 127.0) * 127.0;
}

bool CalcolaGuadagniCanto(const TIngressoGriglia& in, TGuadagniCanto& guadagni) {
    TGriglia g;
    g.L = std::max<int64_t>(2 * static_cast<int64_t>(in.Divisione), 1);
    // Last tick 9600 with slots of 960 gives 12 slots, one more than the last event needs. The
    // limit is tested before anything is allocated.
    const int64_t slot = std::max<int64_t>(in.UltimoTick, 0) / g.L + 2;
    if (slot > kSlotMassimi) return false;
    g.N = static_cast<size_t>(slot);
    g.Attivo.assign(g.N, false);
    g.LivelloGuida.assign(g.N, 0.0);
    g.Colpi.assign(g.N, 0);
    g.EnergiaBatteria.assign(g.N, 0.0);
    for (int32_t c = 0; c < 16; ++c) {
        g.Energia[c].assign(g.N, 0.0);
        g.Conteggio[c].assign(g.N, 0);
        g.Grezzo[c].assign(g.N, 1.0);
    }
    CoperturaGuida(in.Guida, g);
    Colma(g);
    Energie(in, g);

    std::vector<double> densita(g.N);
    // Eight hits in a slot are full density, four are 0.5.
    for (size_t s = 0; s < g.N; ++s) densita[s] = std::min(g.Colpi[s] * 0.125, 1.0);
    densita = Smussa(densita);
    GuadagniAccompagnamento(in, densita, g);
    if (in.Batteria) GuadagniBatteria(g, g.Grezzo[kCanaleBatteria]);
    GuadagniBasso(in, g);

    guadagni = TGuadagniCanto{};
    guadagni.Lunghezza = g.L;
    for (int32_t c = 0; c < 16; ++c) {
        // Smoothing also lowers the slots next to a cut, even unsung ones, and the counts below
        // are taken from these final gains.
        guadagni.Guadagno[c] = Smussa(g.Grezzo[c]);
        for (double G : guadagni.Guadagno[c])
            if (G < 0.97) {
                ++guadagni.Abbassati[c];
                guadagni.Riduzione[c] += 1.0 - G;
            }
    }
    return true;
}
