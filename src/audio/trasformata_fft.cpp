#include "audio/trasformata_fft.h"

#include <fftw3.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>

namespace {

struct TLiberaFFTW {
    void operator()(fftw_complex* p) const { fftw_free(p); }
};
using TBufferFFT = std::unique_ptr<fftw_complex[], TLiberaFFTW>;

TBufferFFT NuovoBuffer() {
    TBufferFFT buffer(fftw_alloc_complex(kPuntiFFT));
    if (!buffer) throw std::bad_alloc();
    return buffer;
}

// One in-place plan on an interleaved array for the process, made on first use: FFTW's
// planner is not thread-safe, its execution is. FFTW's new-array execution (fftw_execute_dft)
// may run the plan only on arrays of the planned shape: in place, interleaved, and aligned as
// the planning array, which every fftw_alloc_complex array of this length is.
// FFTW's planner is shared by all plans of the process.
std::mutex BloccoPianificatore;

fftw_plan PianoFFT() {
    static std::once_flag fatto;
    static fftw_plan piano = nullptr;
    std::call_once(fatto, [] {
        const std::lock_guard<std::mutex> blocco(BloccoPianificatore);
        const TBufferFFT prova = NuovoBuffer();
        piano = fftw_plan_dft_1d(static_cast<int>(kPuntiFFT), prova.get(), prova.get(), FFTW_FORWARD, FFTW_ESTIMATE);
    });
    if (piano == nullptr) throw std::runtime_error("FFT non disponibile");
    return piano;
}

struct TLiberaReale {
    void operator()(double* p) const { fftw_free(p); }
};
using TBufferReale = std::unique_ptr<double[], TLiberaReale>;

constexpr size_t kSpettroCorrelazione = kPuntiCorrelazione / 2 + 1;

// The real-to-complex and complex-to-real plans of the correlation, out of place, planned on
// fftw_alloc arrays so that any other fftw_alloc array of the same length can run them.
struct TPianiCorrelazione {
    fftw_plan Avanti = nullptr;
    fftw_plan Indietro = nullptr;
};

const TPianiCorrelazione& PianiCorrelazione() {
    static std::once_flag fatto;
    static TPianiCorrelazione piani;
    std::call_once(fatto, [] {
        const std::lock_guard<std::mutex> blocco(BloccoPianificatore);
        TBufferReale reale(fftw_alloc_real(kPuntiCorrelazione));
        TBufferFFT spettro(fftw_alloc_complex(kSpettroCorrelazione));
        if (!reale || !spettro) throw std::bad_alloc();
        const int n = static_cast<int>(kPuntiCorrelazione);
        piani.Avanti = fftw_plan_dft_r2c_1d(n, reale.get(), spettro.get(), FFTW_ESTIMATE);
        piani.Indietro = fftw_plan_dft_c2r_1d(n, spettro.get(), reale.get(), FFTW_ESTIMATE);
    });
    if (piani.Avanti == nullptr || piani.Indietro == nullptr) throw std::runtime_error("FFT non disponibile");
    return piani;
}

// One thread's arrays for the correlation, kept for its next call.
struct TBufferCorrelazione {
    TBufferReale Reale{fftw_alloc_real(kPuntiCorrelazione)};
    TBufferFFT SpettroFinestra{fftw_alloc_complex(kSpettroCorrelazione)};
    TBufferFFT SpettroSegmento{fftw_alloc_complex(kSpettroCorrelazione)};
    TBufferCorrelazione() {
        if (!Reale || !SpettroFinestra || !SpettroSegmento) throw std::bad_alloc();
    }
};

}  // namespace

void CorrelazioneFinestra(std::span<const double> segmento, size_t finestra, std::span<double> r) {
    if (r.empty() || finestra == 0 || segmento.size() > kPuntiCorrelazione ||
        finestra + r.size() - 1 > segmento.size()) {
        throw std::invalid_argument("correlazione fuori dai limiti");
    }
    const TPianiCorrelazione& piani = PianiCorrelazione();
    thread_local TBufferCorrelazione b;
    double* const x = b.Reale.get();
    // Padding the segment to the transform length is enough: for i < finestra and
    // t < r.size(), i + t stays below the segment's end, so no product wraps around.
    std::fill(x, x + kPuntiCorrelazione, 0.0);
    std::copy(segmento.begin(), segmento.begin() + static_cast<std::ptrdiff_t>(finestra), x);
    fftw_execute_dft_r2c(piani.Avanti, x, b.SpettroFinestra.get());
    std::fill(x, x + kPuntiCorrelazione, 0.0);
    std::copy(segmento.begin(), segmento.end(), x);
    fftw_execute_dft_r2c(piani.Avanti, x, b.SpettroSegmento.get());
    fftw_complex* const w = b.SpettroFinestra.get();
    const fftw_complex* const s = b.SpettroSegmento.get();
    // conj(W) x S: the spectrum of sum_i w[i] s[i + t].
    for (size_t k = 0; k < kSpettroCorrelazione; ++k) {
        const double re = w[k][0] * s[k][0] + w[k][1] * s[k][1];
        const double im = w[k][0] * s[k][1] - w[k][1] * s[k][0];
        w[k][0] = re;
        w[k][1] = im;
    }
    fftw_execute_dft_c2r(piani.Indietro, w, x);
    const double scala = 1.0 / static_cast<double>(kPuntiCorrelazione);
    for (size_t t = 0; t < r.size(); ++t) r[t] = x[t] * scala;
}

void TrasformataFFT(std::span<double> reale, std::span<double> immaginaria) {
    if (reale.size() != kPuntiFFT || immaginaria.size() != kPuntiFFT) {
        throw std::invalid_argument("FFT di lunghezza diversa da 8192");
    }
    const fftw_plan piano = PianoFFT();
    // Each thread transforms in its own buffer of the planned layout, kept for its next call.
    thread_local const TBufferFFT buffer = NuovoBuffer();
    fftw_complex* const dati = buffer.get();
    for (size_t n = 0; n < kPuntiFFT; ++n) {
        dati[n][0] = reale[n];
        dati[n][1] = immaginaria[n];
    }
    fftw_execute_dft(piano, dati, dati);
    for (size_t n = 0; n < kPuntiFFT; ++n) {
        reale[n] = dati[n][0];
        immaginaria[n] = dati[n][1];
    }
}
