/*
 * Drives a filter chain through its life cycle: open with a format and a filter description, send
 * interleaved float frames, close. Sound leaves through a callback, while text printed by the
 * filters collects in a record per chain. The input is a sine, so level, length and loudness can
 * be worked out beforehand.
 */
#include "audio/catena_lavfi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <string>
#include <vector>

#include "audio/misure_loudness.h"

namespace {

// The same 997 Hz sine goes to each channel. One second holds 997 whole cycles, so one-second
// buffers sent back to back join without a step.
std::vector<float> Seno(double ampiezza, int canali, int frequenza, int frame) {
    std::vector<float> campioni(static_cast<size_t>(frame * canali));
    for (int i = 0; i < frame; ++i) {
        for (int c = 0; c < canali; ++c) {
            campioni[static_cast<size_t>(i * canali + c)] =
                static_cast<float>(ampiezza * std::sin(2 * M_PI * 997.0 * i / frequenza));
        }
    }
    return campioni;
}

// A chain's output comes back interleaved, in its own format, however the input is cut.
TEST(CatenaLavfiTest, FiltersWhatItIsSentInAnyPieces) {
    const std::vector<float> ingresso = Seno(0.8, 2, 44100, 44100);
    TCatenaLavfi catena;
    std::vector<float> uscita;
    ASSERT_TRUE(catena.Apri(2, 44100, "[0:a]volume=0.5,aresample=48000[wav]", [&uscita](const float* c, size_t n) {
        // n counts frames, so two channels make 2 * n floats.
        uscita.insert(uscita.end(), c, c + 2 * n);
        return true;
    }));
    EXPECT_EQ(catena.FrequenzaUscita(), 48000);
    EXPECT_EQ(catena.CanaliUscita(), 2);
    // 44 pieces of 1000 frames and a last one of 100.
    for (size_t inizio = 0; inizio < 44100; inizio += 1000) {
        ASSERT_TRUE(catena.Invia(ingresso.data() + 2 * inizio, std::min<size_t>(1000, 44100 - inizio)));
    }
    ASSERT_TRUE(catena.Chiudi());
    // One second in must be one second out at the new rate. Checked after Chiudi, because a
    // resampler holds back its last frames until the input ends.
    EXPECT_NEAR(static_cast<double>(uscita.size()) / 2, 48000, 2);
    float picco = 0.0f;
    for (float c : uscita) picco = std::max(picco, std::fabs(c));
    EXPECT_NEAR(picco, 0.4f, 0.01f);
    EXPECT_FALSE(catena.Invia(ingresso.data(), 10));
}

// Two meters at once each print their own summary into their own record.
TEST(CatenaLavfiTest, EachChainKeepsWhatItsFiltersPrint) {
    const auto misura = [](double ampiezza) {
        TCatenaLavfi metro;
        if (!metro.Apri(2, 48000, "ebur128=framelog=verbose")) return std::string("non aperto");
        const std::vector<float> campioni = Seno(ampiezza, 2, 48000, 48000);
        for (int volta = 0; volta < 3; ++volta) metro.Invia(campioni.data(), 48000);
        // The meter prints its summary when the chain is taken down, so the record is read after
        // this.
        metro.Chiudi();
        return metro.Registro();
    };
    std::future<std::string> forte = std::async(std::launch::async, misura, 0.5);
    std::future<std::string> piano = std::async(std::launch::async, misura, 0.05);
    const std::string testoForte = forte.get();
    const std::string testoPiano = piano.get();
    double iForte = 0.0;
    double iPiano = 0.0;
    ASSERT_TRUE(LeggiIntegratoEbur128(testoForte, iForte)) << testoForte;
    ASSERT_TRUE(LeggiIntegratoEbur128(testoPiano, iPiano)) << testoPiano;
    // 0.5 / 0.05 = 10 in amplitude, which is 20 dB.
    EXPECT_NEAR(iForte - iPiano, 20.0, 0.2);
    for (const std::string& testo : {testoForte, testoPiano}) {
        EXPECT_NE(testo.find("Summary:"), std::string::npos);
        // First and last occurrence coincide, so the record holds one summary and none from the
        // chain on the other thread.
        EXPECT_EQ(testo.find("Summary:"), testo.rfind("Summary:"));
    }
}

TEST(CatenaLavfiTest, RefusesWhatItCannotRun) {
    TCatenaLavfi catena;
    EXPECT_FALSE(catena.Apri(2, 48000, "nessunfiltro"));
    // anull is a valid filter, so the three channels cause this refusal; the next graph asks for a
    // second input.
    EXPECT_FALSE(catena.Apri(3, 48000, "anull"));
    EXPECT_FALSE(catena.Apri(2, 48000, "[0:a][1:a]amix=inputs=2"));
    EXPECT_FALSE(catena.Invia(nullptr, 0));
    EXPECT_FALSE(catena.Chiudi());
}

}  // namespace
