#include "audio/sfz/sfz_filtro.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/unita.h"

namespace {

constexpr double kQButterworth = 0.7071067811865476;
// The highest cutoff as a fraction of the sample rate: the cookbook design holds below it.
constexpr double kCutoffMassimo = 0.45;

}  // namespace

void AvviaFiltroSfz(TFiltroVoceSfz& f, TFiltroSfz tipo, double resonance) {
    f = {};
    f.Tipo = tipo;
    f.Q = kQButterworth * platform::GuadagnoDaDb(resonance);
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

TDoppioPassoSfz DoppioPassoSfz(const TBiquad& b) {
    // One step in state form: s1' = e1 x - a1 s1 + s2, s2' = e2 x - a2 s1.
    const double e1 = b.b1 - b.a1 * b.b0, e2 = b.b2 - b.a2 * b.b0;
    TDoppioPassoSfz c;
    c.b0 = b.b0;
    c.a1 = b.a1;
    c.e1 = e1;
    c.p11 = b.a1 * b.a1 - b.a2;
    c.p12 = -b.a1;
    c.p21 = b.a1 * b.a2;
    c.p22 = -b.a2;
    c.q11 = e2 - b.a1 * e1;
    c.q12 = e1;
    c.q21 = -b.a2 * e1;
    c.q22 = e2;
    return c;
}

namespace {

// A section over a block, its state kept in registers.
void SezioneBlocco(TBiquad& b, bool destro, double* x, int n) {
    double& z1 = destro ? b.z1Destro : b.z1Sinistro;
    double& z2 = destro ? b.z2Destro : b.z2Sinistro;
    // Locals: the block's stores could otherwise alias the coefficients and force reloads.
    const TBiquad c = b;
    double s1 = z1, s2 = z2;
    for (int i = 0; i < n; ++i) x[i] = PassoSezioneSfz(c, x[i], s1, s2);
    z1 = s1;
    z2 = s2;
}

}  // namespace

void FiltraBloccoSfz(TFiltroVoceSfz& f, bool destro, double* x, int n) {
    if (f.Tipo == TFiltroSfz::PassaBasso1) {
        double& stato = destro ? f.PoloDestro : f.PoloSinistro;
        double y = stato;
        const double a = f.PoloA;
        for (int i = 0; i < n; ++i) x[i] = y += a * (x[i] - y);
        stato = y;
        return;
    }
    for (int i = 0; i + 1 < f.Sezioni; ++i) SezioneBlocco(f.Sezione[i], destro, x, n);
}
