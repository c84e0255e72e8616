#include "audio/trasformata_fft.h"

#include <fftw3.h>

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
fftw_plan PianoFFT() {
    static std::once_flag fatto;
    static fftw_plan piano = nullptr;
    std::call_once(fatto, [] {
        const TBufferFFT prova = NuovoBuffer();
        piano = fftw_plan_dft_1d(static_cast<int>(kPuntiFFT), prova.get(), prova.get(), FFTW_FORWARD, FFTW_ESTIMATE);
    });
    if (piano == nullptr) throw std::runtime_error("FFT non disponibile");
    return piano;
}

}  // namespace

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
