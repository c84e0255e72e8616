#include "audio/metro_ebur128.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "audio/catena_lavfi.h"

namespace {

// What ffmpeg's own filter prints for the same samples.
std::string RiepilogoDelFiltro(const std::vector<float>& campioni, int canali, int frequenza) {
    TCatenaLavfi filtro;
    EXPECT_TRUE(filtro.Apri(canali, frequenza, "ebur128=framelog=verbose"));
    const size_t frame = campioni.size() / static_cast<size_t>(canali);
    for (size_t da = 0; da < frame; da += 8192) {
        EXPECT_TRUE(filtro.Invia(campioni.data() + da * static_cast<size_t>(canali), std::min<size_t>(8192, frame - da)));
    }
    EXPECT_TRUE(filtro.Chiudi());
    return filtro.Registro();
}

std::string RiepilogoQui(const std::vector<float>& campioni, int canali, int frequenza, size_t pezzo) {
    TMetroEbur128 metro;
    EXPECT_TRUE(metro.Avvia(canali, frequenza));
    const size_t frame = campioni.size() / static_cast<size_t>(canali);
    for (size_t da = 0; da < frame; da += pezzo) {
        metro.Aggiungi(campioni.data() + da * static_cast<size_t>(canali), std::min(pezzo, frame - da));
    }
    return metro.Riepilogo();
}

// Noise through a level that steps every few seconds, from loud down to near the absolute
// gate and to silence, so that both gates and the range have blocks on either side; the
// channels differ.
std::vector<float> Gradini(int canali, int frequenza, double secondi, const std::vector<double>& livelliDb) {
    std::mt19937 caso(7);
    std::normal_distribution<float> rumore(0.0f, 0.25f);
    const auto frame = static_cast<size_t>(secondi * frequenza);
    std::vector<float> campioni(frame * static_cast<size_t>(canali));
    for (size_t i = 0; i < frame; ++i) {
        const size_t gradino = i * livelliDb.size() / frame;
        const double guadagno = livelliDb[gradino] <= -200 ? 0.0 : std::pow(10.0, livelliDb[gradino] / 20.0);
        const double t = static_cast<double>(i) / frequenza;
        for (int c = 0; c < canali; ++c) {
            const double tono = 0.3 * std::sin(2 * M_PI * (110.0 * (c + 1)) * t);
            campioni[i * static_cast<size_t>(canali) + static_cast<size_t>(c)] =
                static_cast<float>(guadagno * (rumore(caso) + tono));
        }
    }
    return campioni;
}

// The summary is the filter's own, character for character, whatever the shape of the
// signal, its channels and rate, and the size of the pieces it comes in.
TEST(MetroEbur128, PrintsTheFiltersSummary) {
    struct Caso {
        const char* nome;
        int canali;
        int frequenza;
        double secondi;
        std::vector<double> livelliDb;
    };
    const Caso casi[] = {
        {"steps through both gates", 2, 48000, 40.0, {-3, -12, -30, -58, -75, -200, -6, -20}},
        {"steady and loud", 2, 48000, 12.0, {0}},
        {"mono", 1, 48000, 20.0, {-10, -40, -15, -64}},
        {"44.1 kHz", 2, 44100, 15.0, {-8, -25, -5}},
        {"22.05 kHz", 1, 22050, 8.0, {-14, -2}},
        {"shorter than 3 s", 2, 48000, 2.05, {-9}},
        {"shorter than 400 ms", 2, 48000, 0.35, {-9}},
        {"silence", 2, 48000, 5.0, {-200}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        const std::vector<float> campioni = Gradini(caso.canali, caso.frequenza, caso.secondi, caso.livelliDb);
        const std::string atteso = RiepilogoDelFiltro(campioni, caso.canali, caso.frequenza);
        ASSERT_NE(atteso.find("Summary:"), std::string::npos) << atteso;
        EXPECT_EQ(RiepilogoQui(campioni, caso.canali, caso.frequenza, 8192), atteso);
        EXPECT_EQ(RiepilogoQui(campioni, caso.canali, caso.frequenza, 1031), atteso);
    }
}

TEST(MetroEbur128, RefusesWhatItCannotMeasure) {
    TMetroEbur128 metro;
    EXPECT_FALSE(metro.Avvia(3, 48000));
    EXPECT_FALSE(metro.Avvia(0, 48000));
    EXPECT_FALSE(metro.Avvia(2, 5));
    EXPECT_TRUE(metro.Avvia(2, 22050));
}

}  // namespace
