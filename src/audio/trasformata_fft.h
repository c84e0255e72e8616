#pragma once
#include <cstddef>
#include <span>

// Length of every transform of the stereo analysis.
constexpr size_t kPuntiFFT = 8192;

// Forward complex FFT (X[k] = sum x[n] e^(-2 pi i k n / N)) of kPuntiFFT points, in place on
// separate real and imaginary arrays. Throws std::invalid_argument for any other length.
// Safe to call from several threads at once.
void TrasformataFFT(std::span<double> reale, std::span<double> immaginaria);

// Longest segment CorrelazioneFinestra takes.
constexpr size_t kPuntiCorrelazione = 4096;

// r[t] = sum over i < finestra of segmento[i] x segmento[i + t], for t = 0 .. r.size() - 1,
// by one real FFT cross-correlation (the window is the segment's first `finestra` samples).
// Needs finestra + r.size() - 1 <= segmento.size() <= kPuntiCorrelazione; throws
// std::invalid_argument otherwise. Safe to call from several threads at once.
void CorrelazioneFinestra(std::span<const double> segmento, size_t finestra, std::span<double> r);
