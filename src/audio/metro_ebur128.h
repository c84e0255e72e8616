#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The loudness meter of ffmpeg's ebur128 filter (as the system's ffmpeg 5.1 runs it without a
// peak mode) computed here in the same arithmetic and order: the K-weighting of each channel
// in double from a silent start, the 400 ms and 3 s sums kept by adding each new square and
// taking out the one that leaves the window, and every 100 ms the figures the filter updates,
// gated through its histograms of 0.01 LU. The summary is the one the filter prints when it
// closes, so a reading of its integrated loudness and range finds what it would find there;
// the work is the filter's without its frame handling, a few times quicker.
//
// Mono (weight 1, as the filter weighs a lone channel) or stereo, at any rate of 10 Hz or
// more. One object per measure, one thread.
class TMetroEbur128 {
public:
    // False for another count of channels or a rate the meter does not take.
    bool Avvia(int Canali, int Frequenza);
    // Interleaved samples, in order, in pieces of any size.
    void Aggiungi(const float* Campioni, size_t Frame);
    // What the filter prints at its end, as TCatenaLavfi::Registro gives it.
    std::string Riepilogo() const;

private:
    // A sliding sum of squares over a window, with the squares it holds.
    struct TFinestra {
        std::vector<double> Quadrati;  // per channel, channel after channel
        size_t Lunghezza = 0;
        size_t Posizione = 0;
        bool Piena = false;
        std::array<double, 2> Somma{};
    };
    // The blocks of one window above the absolute gate, by 0.01 LU.
    struct TIstogramma {
        std::vector<int32_t> Conteggi;
        double SommaPotenze = 0.0;
        int32_t Potenze = 0;
        double SogliaRelativa = 0.0;
        // The block is counted; the first bin at or above the relative gate.
        size_t Aggiorna(double potenza, double loudness, int32_t scartoSoglia);
    };
    struct TFiltro {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
    };

    template <size_t Canali>
    void Tratto(const float* campioni, size_t frame);
    void Passo();
    double Potenza(const TFinestra& finestra) const;

    int canali_ = 0;
    size_t passo_ = 0;
    size_t campioniPasso_ = 0;
    std::array<double, 5> pre_{};  // b0 b1 b2 a1 a2
    std::array<double, 2> rlb_{};  // a1 a2 (b is 1, -2, 1)
    std::array<TFiltro, 2> filtri_{};
    TFinestra i400_;
    TFinestra i3000_;
    TIstogramma istogramma400_;
    TIstogramma istogramma3000_;
    double integrato_ = -70.0;
    double range_ = 0.0;
    double rangeBasso_ = 0.0;
    double rangeAlto_ = 0.0;
};
