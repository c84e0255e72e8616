#include "audio/sfz/sfz_filtro.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kQButterworth = 0.7071067811865476;
// The highest cutoff as a fraction of the sample rate: the cookbook design holds below it.
constexpr double kCutoffMassimo = 0.45;

}  // namespace

void AvviaFiltroSfz(TFiltroVoceSfz& f, TFiltroSfz tipo, double resonance) {
    f = {};
    f.Tipo = tipo;
    f.Q = kQButterworth * std::pow(10.0, resonance / 20.0);
    switch (tipo) {
        case TFiltroSfz::PassaBasso2: f.Sezioni = 1; break;
        case TFiltroSfz::PassaBasso4: f.Sezioni = 2; break;
        case TFiltroSfz::PassaBasso6: f.Sezioni = 3; break;
        case TFiltroSfz::PassaBasso1:
        case TFiltroSfz::Nessuno: f.Sezioni = 0; break;
    }
}

void ImpostaCutoffSfz(TFiltroVoceSfz& f, double cutoff, double frequenza) {
    cutoff = std::clamp(cutoff, 1.0, kCutoffMassimo * frequenza);
    if (cutoff == f.Cutoff) return;
    f.Cutoff = cutoff;
    if (f.Tipo == TFiltroSfz::PassaBasso1) {
        f.PoloA = 1.0 - std::exp(-2.0 * std::numbers::pi * cutoff / frequenza);
        return;
    }
    for (int i = 0; i < f.Sezioni; ++i) {
        TBiquad nuova;
        ProgettaPassaBasso(nuova, frequenza, cutoff, i == 0 ? f.Q : kQButterworth);
        TBiquad& s = f.Sezione[i];
        s.b0 = nuova.b0;
        s.b1 = nuova.b1;
        s.b2 = nuova.b2;
        s.a1 = nuova.a1;
        s.a2 = nuova.a2;
    }
}

void PulisciFiltroSfz(TFiltroVoceSfz& f) {
    for (int i = 0; i < f.Sezioni; ++i) AzzeraDenormali(f.Sezione[i]);
    AzzeraDenormale(f.PoloSinistro);
    AzzeraDenormale(f.PoloDestro);
}
