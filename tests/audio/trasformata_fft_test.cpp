/*
 * Checks TrasformataFFT, which replaces separate real and imaginary arrays of kPuntiFFT values
 * with their transform. Seeded random signals go through it and are compared with a direct sum at
 * a few bins, within a tolerance. Results for other memory placements and for concurrent threads
 * must instead equal a plain single-threaded run exactly.
 */
#include "audio/trasformata_fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <numbers>
#include <random>
#include <span>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct TSegnale {
    // Parentheses ask for kPuntiFFT zeros; braces would make a list holding that one number.
    std::vector<double> re = std::vector<double>(kPuntiFFT);
    std::vector<double> im = std::vector<double>(kPuntiFFT);
};

TSegnale Casuale(uint32_t seme) {
    std::mt19937 gen(seme);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    TSegnale s;
    for (size_t n = 0; n < kPuntiFFT; ++n) {
        s.re[n] = u(gen);
        s.im[n] = u(gen);
    }
    return s;
}

// Takes a copy because the transform overwrites its arrays; the caller's input stays available for
// Definizione or another run.
TSegnale Trasformato(TSegnale s) {
    TrasformataFFT(s.re, s.im);
    return s;
}

// X[k] straight from the definition.
std::complex<double> Definizione(const TSegnale& x, size_t k) {
    std::complex<double> somma = 0.0;
    for (size_t n = 0; n < kPuntiFFT; ++n) {
        // The exponential repeats every kPuntiFFT steps, so the product is reduced first:
        // kPuntiFFT + 5 gives the same angle as 5. Small angles keep the rounding error well under
        // the 1e-9 tolerance.
        const double angolo = -2.0 * std::numbers::pi * static_cast<double>((k * n) % kPuntiFFT) / kPuntiFFT;
        somma += std::complex<double>(x.re[n], x.im[n]) * std::polar(1.0, angolo);
    }
    return somma;
}

}  // namespace

TEST(TrasformataFFT, MatchesTheDefinitionInPlace) {
    const TSegnale x = Casuale(3);
    const TSegnale X = Trasformato(x);
    for (size_t k : {0u, 1u, 37u, 4096u, 8191u}) {
        const std::complex<double> atteso = Definizione(x, k);
        EXPECT_NEAR(X.re[k], atteso.real(), 1e-9) << k;
        EXPECT_NEAR(X.im[k], atteso.imag(), 1e-9) << k;
    }
    // Arrays of the wrong length must be refused before anything is read or written past their
    // end.
    std::vector<double> corto(100);
    EXPECT_THROW(TrasformataFFT(corto, corto), std::invalid_argument);
}

// The caller's arrays may lie anywhere: the imaginary part before or after the real one, at
// any distance, neither of them aligned. Every placement gives the same numbers, bit for bit.
TEST(TrasformataFFT, ArraysAnywhereInMemoryGiveTheSameResult) {
    const TSegnale x = Casuale(11);
    const TSegnale X = Trasformato(x);
    const std::complex<double> atteso = Definizione(x, 37);
    // Ties the reference run to the definition, so that the exact comparisons below can't all
    // agree on a wrong result.
    ASSERT_NEAR(X.re[37], atteso.real(), 1e-9);
    ASSERT_NEAR(X.im[37], atteso.imag(), 1e-9);

    struct TPosizione {
        size_t re, im;
    };
    // Offsets in doubles within one buffer, chosen so the two ranges never overlap. In the third,
    // re fills 1 to kPuntiFFT and im starts at kPuntiFFT + 4, leaving a gap of three.
    const TPosizione posizioni[] = {
        {0, kPuntiFFT}, {kPuntiFFT, 0}, {1, kPuntiFFT + 4}, {3 * kPuntiFFT + 1, 5}, {7, 2 * kPuntiFFT + 100}};
    std::vector<double> memoria(4 * kPuntiFFT + 200);
    for (const TPosizione& p : posizioni) {
        const std::span<double> re(memoria.data() + p.re, kPuntiFFT);
        const std::span<double> im(memoria.data() + p.im, kPuntiFFT);
        std::copy(x.re.begin(), x.re.end(), re.begin());
        std::copy(x.im.begin(), x.im.end(), im.begin());
        TrasformataFFT(re, im);
        for (size_t k = 0; k < kPuntiFFT; ++k) {
            ASSERT_EQ(re[k], X.re[k]) << p.re << " " << p.im << " " << k;
            ASSERT_EQ(im[k], X.im[k]) << p.re << " " << p.im << " " << k;
        }
    }
}

// Several threads transform at once, each its own signals, and get what one thread gets.
TEST(TrasformataFFT, ThreadsTransformAtOnce) {
    constexpr size_t kFili = 8, kGiri = 6;
    std::vector<TSegnale> ingressi, attesi;
    for (uint32_t s = 0; s < kFili; ++s) {
        ingressi.push_back(Casuale(100 + s));
        // Computed before any thread starts, so the expected values come from undisturbed runs.
        attesi.push_back(Trasformato(ingressi.back()));
    }
    // One counter per thread, so no lock is needed; they are read only after the joins.
    std::vector<size_t> diversi(kFili, 0);
    std::vector<std::thread> fili;
    for (size_t f = 0; f < kFili; ++f) {
        // f is captured by value because the loop changes it while the threads run.
        fili.emplace_back([&, f] {
            for (size_t giro = 0; giro < kGiri; ++giro) {
                const TSegnale y = Trasformato(ingressi[f]);
                if (y.re != attesi[f].re || y.im != attesi[f].im) ++diversi[f];
            }
        });
    }
    for (std::thread& t : fili) t.join();
    for (size_t f = 0; f < kFili; ++f) EXPECT_EQ(diversi[f], 0u) << f;
}
