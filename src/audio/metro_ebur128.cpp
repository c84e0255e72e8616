#include "audio/metro_ebur128.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kSogliaAssoluta = -70.0;  // LUFS: blocks below it are never counted
constexpr int32_t kGranaIstogramma = 100;   // bins per LU
constexpr size_t kBinIstogramma = (10 - static_cast<int32_t>(kSogliaAssoluta)) * kGranaIstogramma + 1;
constexpr int32_t kScartoIntegrato = -10;  // LU under the mean of the counted blocks
constexpr int32_t kScartoRange = -20;
constexpr double kLog2Di10 = 3.32192809488736234787;

double Loudness(double potenza) { return -0.691 + 10 * std::log10(potenza); }

double LoudnessBin(size_t i) { return static_cast<double>(i) / kGranaIstogramma + kSogliaAssoluta; }

// The filter's energies of its bins, computed once as it computes them (exp2 for 10^x).
const std::vector<double>& EnergieBin() {
    static const std::vector<double> energie = [] {
        std::vector<double> e(kBinIstogramma);
        for (size_t i = 0; i < e.size(); ++i) e[i] = std::exp2(kLog2Di10 * ((LoudnessBin(i) + 0.691) / 10.));
        return e;
    }();
    return energie;
}

// The bin of a loudness, truncated toward zero as the filter's integer cast does.
size_t Bin(double loudness) {
    const auto bin = static_cast<int32_t>((loudness - kSogliaAssoluta) * kGranaIstogramma);
    return static_cast<size_t>(std::clamp<int32_t>(bin, 0, static_cast<int32_t>(kBinIstogramma) - 1));
}

// The K-weighting's two stages for this rate, by the filter's own design formulas.
void Coefficienti(int frequenza, std::array<double, 5>& pre, std::array<double, 2>& rlb) {
    double f0 = 1681.974450955533;
    const double g = 3.999843853973347;
    double q = 0.7071752369554196;
    double k = std::tan(M_PI * f0 / static_cast<double>(frequenza));
    const double vh = std::pow(10.0, g / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    pre = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
           2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan(M_PI * f0 / static_cast<double>(frequenza));
    rlb = {2.0 * (k * k - 1.0) / (1.0 + k / q + k * k), (1.0 - k / q + k * k) / (1.0 + k / q + k * k)};
}

}  // namespace

size_t TMetroEbur128::TIstogramma::Aggiorna(double potenza, double loudness, int32_t scartoSoglia) {
    ++Conteggi[Bin(loudness)];
    SommaPotenze += potenza;
    ++Potenze;
    double media = SommaPotenze / Potenze;
    if (media == 0.0) media = 1e-12;
    SogliaRelativa = Loudness(media) + scartoSoglia;
    return Bin(SogliaRelativa);
}

bool TMetroEbur128::Avvia(int Canali, int Frequenza) {
    if (Canali < 1 || Canali > 2 || Frequenza < 10) return false;
    canali_ = Canali;
    campioniPasso_ = static_cast<size_t>(Frequenza / 10);
    Coefficienti(Frequenza, pre_, rlb_);
    i400_.Lunghezza = static_cast<size_t>(Frequenza) * 4 / 10;
    i3000_.Lunghezza = static_cast<size_t>(Frequenza) * 3;
    for (TFinestra* f : {&i400_, &i3000_}) f->Quadrati.assign(f->Lunghezza * static_cast<size_t>(Canali), 0.0);
    for (TIstogramma* h : {&istogramma400_, &istogramma3000_}) h->Conteggi.assign(kBinIstogramma, 0);
    return true;
}

void TMetroEbur128::Aggiungi(const float* Campioni, size_t Frame) {
    while (Frame > 0) {
        const size_t n = std::min(Frame, campioniPasso_ - passo_);
        if (canali_ == 1) Tratto<1>(Campioni, n);
        else Tratto<2>(Campioni, n);
        Campioni += n * static_cast<size_t>(canali_);
        Frame -= n;
        passo_ += n;
        if (passo_ == campioniPasso_) {
            passo_ = 0;
            Passo();
        }
    }
}

// Samples up to the next update, with the state in locals so that the stores into the
// windows cannot make the compiler read it back from memory at every sample.
template <size_t Canali>
void TMetroEbur128::Tratto(const float* campioni, size_t frame) {
    const std::array<double, 5> p = pre_;
    const std::array<double, 2> r = rlb_;
    std::array<TFiltro, Canali> s;
    std::array<double, Canali> somma400;
    std::array<double, Canali> somma3000;
    std::array<double*, Canali> q400;
    std::array<double*, Canali> q3000;
    for (size_t c = 0; c < Canali; ++c) {
        s[c] = filtri_[c];
        somma400[c] = i400_.Somma[c];
        somma3000[c] = i3000_.Somma[c];
        q400[c] = i400_.Quadrati.data() + c * i400_.Lunghezza;
        q3000[c] = i3000_.Quadrati.data() + c * i3000_.Lunghezza;
    }
    size_t pos400 = i400_.Posizione;
    size_t pos3000 = i3000_.Posizione;
    for (size_t i = 0; i < frame; ++i) {
        for (size_t c = 0; c < Canali; ++c) {
            const double x0 = campioni[i * Canali + c];
            // The filter's operations in its order, so the same doubles come out.
            const double y0 = x0 * p[0] + s[c].x1 * p[1] + s[c].x2 * p[2] - s[c].y1 * p[3] - s[c].y2 * p[4];
            const double z0 = y0 + s[c].y1 * -2.0 + s[c].y2 - s[c].z1 * r[0] - s[c].z2 * r[1];
            s[c] = {x0, s[c].x1, y0, s[c].y1, z0, s[c].z1};
            const double quadrato = z0 * z0;
            somma400[c] = somma400[c] + quadrato - q400[c][pos400];
            somma3000[c] = somma3000[c] + quadrato - q3000[c][pos3000];
            q400[c][pos400] = quadrato;
            q3000[c][pos3000] = quadrato;
        }
        if (++pos400 == i400_.Lunghezza) {
            pos400 = 0;
            i400_.Piena = true;
        }
        if (++pos3000 == i3000_.Lunghezza) {
            pos3000 = 0;
            i3000_.Piena = true;
        }
    }
    for (size_t c = 0; c < Canali; ++c) {
        filtri_[c] = s[c];
        i400_.Somma[c] = somma400[c];
        i3000_.Somma[c] = somma3000[c];
    }
    i400_.Posizione = pos400;
    i3000_.Posizione = pos3000;
}

double TMetroEbur128::Potenza(const TFinestra& finestra) const {
    double potenza = 1e-12;
    if (!finestra.Piena) return potenza;
    for (size_t c = 0; c < static_cast<size_t>(canali_); ++c) potenza += finestra.Somma[c];
    return potenza / static_cast<double>(finestra.Lunghezza);
}

// The filter's update every 100 ms: the integrated loudness over the counted 400 ms blocks
// above the relative gate, and the range between the 10th and 95th percentile of the 3 s
// blocks above theirs.
void TMetroEbur128::Passo() {
    const std::vector<double>& energie = EnergieBin();
    const double potenza400 = Potenza(i400_);
    const double loudness400 = Loudness(potenza400);
    if (loudness400 >= kSogliaAssoluta) {
        const size_t soglia = istogramma400_.Aggiorna(potenza400, loudness400, kScartoIntegrato);
        double somma = 0.0;
        uint64_t blocchi = 0;
        for (size_t i = soglia; i < kBinIstogramma; ++i) {
            const auto n = static_cast<unsigned>(istogramma400_.Conteggi[i]);
            blocchi += n;
            somma += n * energie[i];
        }
        if (blocchi > 0) integrato_ = Loudness(somma / static_cast<double>(blocchi));
    }
    const double potenza3000 = Potenza(i3000_);
    const double loudness3000 = Loudness(potenza3000);
    // As in the filter, a sum that rounding left below zero (a log of it is NaN) counts no block.
    if (!(loudness3000 >= kSogliaAssoluta)) return;
    const size_t soglia = istogramma3000_.Aggiorna(potenza3000, loudness3000, kScartoRange);
    const std::vector<int32_t>& conteggi = istogramma3000_.Conteggi;
    uint64_t blocchi = 0;
    for (size_t i = soglia; i < kBinIstogramma; ++i) blocchi += static_cast<unsigned>(conteggi[i]);
    if (blocchi == 0) return;
    const auto basso = static_cast<uint64_t>(10 * static_cast<double>(blocchi) * 0.01 + 0.5);
    uint64_t n = 0;
    for (size_t i = soglia; i < kBinIstogramma; ++i) {
        n += static_cast<unsigned>(conteggi[i]);
        if (n >= basso) {
            rangeBasso_ = LoudnessBin(i);
            break;
        }
    }
    const auto alto = static_cast<uint64_t>(95 * static_cast<double>(blocchi) * 0.01 + 0.5);
    n = blocchi;
    for (size_t i = kBinIstogramma; i-- > 0;) {
        n -= std::min<uint64_t>(n, static_cast<unsigned>(conteggi[i]));
        if (n < alto) {
            rangeAlto_ = LoudnessBin(i);
            break;
        }
    }
    range_ = rangeAlto_ - rangeBasso_;
}

std::string TMetroEbur128::Riepilogo() const {
    char testo[512];
    std::snprintf(testo, sizeof testo,
                  "Summary:\n\n"
                  "  Integrated loudness:\n"
                  "    I:         %5.1f LUFS\n"
                  "    Threshold: %5.1f LUFS\n\n"
                  "  Loudness range:\n"
                  "    LRA:       %5.1f LU\n"
                  "    Threshold: %5.1f LUFS\n"
                  "    LRA low:   %5.1f LUFS\n"
                  "    LRA high:  %5.1f LUFS\n",
                  integrato_, istogramma400_.SogliaRelativa, range_, istogramma3000_.SogliaRelativa, rangeBasso_,
                  rangeAlto_);
    return testo;
}
