#include "audio/trasformata_fft.h"

#include <fftw3.h>

#include <mutex>
#include <stdexcept>

namespace {

// One plan for the process, made on first use. FFTW's planner is not thread-safe, its
// execution is; an unaligned plan may run on any arrays of the planned shape.
fftw_plan PianoFFT() {
    static std::once_flag fatto;
    static fftw_plan piano = nullptr;
    std::call_once(fatto, [] {
        double* re = fftw_alloc_real(kPuntiFFT);
        double* im = fftw_alloc_real(kPuntiFFT);
        fftw_iodim dimensione{static_cast<int>(kPuntiFFT), 1, 1};
        piano = fftw_plan_guru_split_dft(1, &dimensione, 0, nullptr, re, im, re, im, FFTW_ESTIMATE | FFTW_UNALIGNED);
        fftw_free(re);
        fftw_free(im);
    });
    if (piano == nullptr) throw std::runtime_error("FFT non disponibile");
    return piano;
}

}  // namespace

void TrasformataFFT(std::span<double> reale, std::span<double> immaginaria) {
    if (reale.size() != kPuntiFFT || immaginaria.size() != kPuntiFFT) {
        throw std::invalid_argument("FFT di lunghezza diversa da 8192");
    }
    fftw_execute_split_dft(PianoFFT(), reale.data(), immaginaria.data(), reale.data(), immaginaria.data());
}
