#include "audio/sfz/sfz_filtro.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct TCasoDoppio {
    double Cutoff, AltroCutoff;  // Hz; the cutoff moves between the two every block
    double Resonance;            // dB
};

// A broad-band input: two tones under a pseudo-random noise.
std::vector<double> Ingresso(int n) {
    std::vector<double> x(static_cast<size_t>(n));
    uint32_t stato = 12345;
    for (int i = 0; i < n; ++i) {
        stato = stato * 1664525u + 1013904223u;
        const double rumore = static_cast<double>(stato >> 8) / 16777216.0 - 0.5;
        x[static_cast<size_t>(i)] = 0.5 * std::sin(0.01 * i) + 0.3 * std::sin(1.3 * i) + rumore;
    }
    return x;
}

// Two samples at a time the section gives what it gives one sample at a time, also while
// its cutoff moves from block to block: near the unit circle (a low cutoff), with resonance,
// and at the highest cutoff.
TEST(FiltroSfz, DueCampioniAllaVoltaComeUnoAllaVolta) {
    constexpr double kFrequenza = 48000.0;
    constexpr int kBlocco = 64, kBlocchi = 200;
    const TCasoDoppio casi[] = {{440.0, 452.0, 0.0}, {20.0, 25.0, 0.0}, {5000.0, 3000.0, 12.0}, {30000.0, 19913.0, 0.0}};
    const std::vector<double> x = Ingresso(kBlocco * kBlocchi);
    for (const TCasoDoppio& c : casi) {
        TFiltroVoceSfz uno, due;
        AvviaFiltroSfz(uno, TFiltroSfz::PassaBasso2, c.Resonance);
        AvviaFiltroSfz(due, TFiltroSfz::PassaBasso2, c.Resonance);
        double scarto = 0.0, picco = 0.0;
        for (int b = 0; b < kBlocchi; ++b) {
            const double cutoff = b % 2 ? c.AltroCutoff : c.Cutoff;
            ImpostaCutoffSfz(uno, cutoff, kFrequenza);
            ImpostaCutoffSfz(due, cutoff, kFrequenza);
            TBiquad& a = uno.Sezione[0];
            TBiquad& d = due.Sezione[0];
            const TDoppioPassoSfz doppio = DoppioPassoSfz(d);
            for (int i = b * kBlocco; i < (b + 1) * kBlocco; i += 2) {
                const double y0 = PassoSezioneSfz(a, x[static_cast<size_t>(i)], a.z1Sinistro, a.z2Sinistro);
                const double y1 = PassoSezioneSfz(a, x[static_cast<size_t>(i + 1)], a.z1Sinistro, a.z2Sinistro);
                double z0 = 0.0, z1 = 0.0;
                DoppioPassoSezioneSfz(doppio, x[static_cast<size_t>(i)], x[static_cast<size_t>(i + 1)], d.z1Sinistro,
                                      d.z2Sinistro, z0, z1);
                scarto = std::max({scarto, std::fabs(y0 - z0), std::fabs(y1 - z1)});
                picco = std::max({picco, std::fabs(y0), std::fabs(y1)});
            }
        }
        EXPECT_GT(picco, 0.1) << c.Cutoff;
        // Far below a float sample's own rounding (6e-8 of its value); the 20 Hz poles, nearest
        // the unit circle, give about 4e-12.
        EXPECT_LT(scarto, 1e-10 * picco) << c.Cutoff;
    }
}

}  // namespace
