#pragma once
#include <cstddef>
#include <span>

// Length of every transform of the stereo analysis.
constexpr size_t kPuntiFFT = 8192;

// Forward complex FFT (X[k] = sum x[n] e^(-2 pi i k n / N)) of kPuntiFFT points, in place on
// separate real and imaginary arrays. Throws std::invalid_argument for any other length.
// Safe to call from several threads at once.
void TrasformataFFT(std::span<double> reale, std::span<double> immaginaria);
