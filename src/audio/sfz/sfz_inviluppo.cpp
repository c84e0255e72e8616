#include "audio/sfz/sfz_inviluppo.h"

#include <algorithm>
#include <cmath>

namespace {

// How far below its start a decay or release ends (80 dB).
constexpr double kResiduoFinale = 1.0e-4;

int64_t Frame(double secondi, double frequenza) {
    return static_cast<int64_t>(std::nearbyint(std::max(secondi, 0.0) * frequenza));
}

double FattoreDiscesa(int64_t frame) { return std::exp(std::log(kResiduoFinale) / static_cast<double>(frame)); }

// Enters a stage; a stage of no length is passed at once with its end level.
void Entra(TStatoInviluppoSfz& s, TFaseInviluppoSfz fase) {
    using F = TFaseInviluppoSfz;
    for (;;) {
        s.Fase = fase;
        switch (fase) {
            case F::Ritardo:
                s.Livello = 0.0;
                s.Restanti = s.Ritardo;
                if (s.Restanti > 0) return;
                fase = F::Attacco;
                break;
            case F::Attacco:
                s.Livello = 0.0;
                s.Restanti = s.Attacco;
                s.Passo = s.Attacco > 0 ? 1.0 / static_cast<double>(s.Attacco) : 0.0;
                if (s.Restanti > 0) return;
                fase = F::Tenuta;
                break;
            case F::Tenuta:
                s.Livello = 1.0;
                s.Restanti = s.Tenuta;
                if (s.Restanti > 0) return;
                fase = F::Decadimento;
                break;
            case F::Decadimento:
                s.Livello = 1.0;
                s.Restanti = s.Decadimento;
                if (s.Restanti > 0) {
                    s.Passo = FattoreDiscesa(s.Decadimento);
                    return;
                }
                fase = F::Sostegno;
                break;
            case F::Sostegno: s.Livello = s.Sostegno; return;
            case F::Rilascio: return;
            case F::Finito: s.Livello = 0.0; return;
        }
    }
}

// livelli[j] = base + distanza * passo^j for j < m; returns distanza * passo^m. Four chains
// of products a frame apart each, so that the loop is not held on one product's latency.
double Discesa(double* livelli, int m, double base, double distanza, double passo) {
    const double passo2 = passo * passo, passo4 = passo2 * passo2;
    double d0 = distanza, d1 = d0 * passo, d2 = d1 * passo, d3 = d2 * passo;
    int j = 0;
    for (; j + 4 <= m; j += 4) {
        livelli[j] = base + d0;
        livelli[j + 1] = base + d1;
        livelli[j + 2] = base + d2;
        livelli[j + 3] = base + d3;
        d0 *= passo4;
        d1 *= passo4;
        d2 *= passo4;
        d3 *= passo4;
    }
    for (; j < m; ++j, d0 *= passo) livelli[j] = base + d0;
    return d0;
}

// passo^m, kept for the next block of the same length and stage.
double Potenza(TStatoInviluppoSfz& s, int m) {
    if (m != s.EsponentePotenza || s.Passo != s.BasePotenza) {
        s.EsponentePotenza = m;
        s.BasePotenza = s.Passo;
        s.Potenza = std::pow(s.Passo, m);
    }
    return s.Potenza;
}

}  // namespace

void AvviaInviluppoSfz(TStatoInviluppoSfz& s, const TInviluppoSfz& p, double frequenza, double rilascioMinimo) {
    s = {};
    s.Ritardo = Frame(p.Ritardo, frequenza);
    s.Attacco = Frame(p.Attacco, frequenza);
    s.Tenuta = Frame(p.Tenuta, frequenza);
    s.Decadimento = Frame(p.Decadimento, frequenza);
    s.Rilascio = std::max<int64_t>(Frame(std::max(p.Rilascio, rilascioMinimo), frequenza), 1);
    s.Sostegno = std::clamp(p.Sostegno, 0.0, 1.0);
    Entra(s, TFaseInviluppoSfz::Ritardo);
}

void RilasciaInviluppoSfz(TStatoInviluppoSfz& s) {
    if (s.Fase == TFaseInviluppoSfz::Rilascio || s.Fase == TFaseInviluppoSfz::Finito) return;
    RilasciaInviluppoSfz(s, s.Rilascio);
}

void RilasciaInviluppoSfz(TStatoInviluppoSfz& s, int64_t frame) {
    if (s.Fase == TFaseInviluppoSfz::Finito) return;
    if (s.Livello <= 0.0) {
        Entra(s, TFaseInviluppoSfz::Finito);
        return;
    }
    frame = std::max<int64_t>(frame, 1);
    if (s.Fase == TFaseInviluppoSfz::Rilascio && s.Restanti <= frame) return;
    s.Fase = TFaseInviluppoSfz::Rilascio;
    s.Restanti = frame;
    s.Passo = FattoreDiscesa(frame);
}

void ProssimaFaseInviluppoSfz(TStatoInviluppoSfz& s) {
    using F = TFaseInviluppoSfz;
    switch (s.Fase) {
        case F::Ritardo: Entra(s, F::Attacco); break;
        case F::Attacco: Entra(s, F::Tenuta); break;
        case F::Tenuta: Entra(s, F::Decadimento); break;
        case F::Decadimento: Entra(s, F::Sostegno); break;
        case F::Rilascio: Entra(s, F::Finito); break;
        case F::Sostegno:
        case F::Finito: break;
    }
}

void BloccoInviluppoSfz(TStatoInviluppoSfz& s, double* livelli, int n) {
    using F = TFaseInviluppoSfz;
    int i = 0;
    while (i < n) {
        const bool aTempo = s.Fase != F::Sostegno && s.Fase != F::Finito;
        const int m = aTempo ? static_cast<int>(std::min<int64_t>(n - i, s.Restanti)) : n - i;
        double livello = s.Livello;
        const double passo = s.Passo, sostegno = s.Sostegno;
        switch (s.Fase) {
            case F::Attacco:
                for (int j = 0; j < m; ++j, livello += passo) livelli[i + j] = livello;
                break;
            case F::Decadimento: livello = sostegno + Discesa(livelli + i, m, sostegno, livello - sostegno, passo); break;
            case F::Rilascio: livello = Discesa(livelli + i, m, 0.0, livello, passo); break;
            default:
                std::fill_n(livelli + i, m, livello);
                break;
        }
        s.Livello = livello;
        i += m;
        if (aTempo && (s.Restanti -= m) <= 0) ProssimaFaseInviluppoSfz(s);
    }
}

double AvanzaInviluppoSfz(TStatoInviluppoSfz& s, int n) {
    using F = TFaseInviluppoSfz;
    const double inizio = s.Livello;
    while (n > 0 && s.Fase != F::Sostegno && s.Fase != F::Finito) {
        const auto m = static_cast<int>(std::min<int64_t>(n, s.Restanti));
        switch (s.Fase) {
            case F::Attacco: s.Livello += s.Passo * m; break;
            case F::Decadimento: s.Livello = s.Sostegno + (s.Livello - s.Sostegno) * Potenza(s, m); break;
            case F::Rilascio: s.Livello *= Potenza(s, m); break;
            default: break;
        }
        n -= m;
        if ((s.Restanti -= m) <= 0) ProssimaFaseInviluppoSfz(s);
    }
    return inizio;
}
