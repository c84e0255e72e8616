#include "audio/punte_brevi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/file_binario.h"
#include "support/file_temp.h"
#include "support/wav_builder.h"

namespace {

namespace fs = std::filesystem;

// Power series of three stems: a wind (stem 0) and two references at 0.01 each, the wind
// level with their sum except where the accent lifts it.
TPunteProfili Potenze(size_t finestre, size_t inizio, size_t lunghezza, double eccessoDb) {
    TPunteProfili p(3, TPunteSerie(finestre, 0.01));
    p[0].assign(finestre, 0.02);
    for (size_t i = inizio; i < inizio + lunghezza && i < finestre; ++i) p[0][i] = 0.02 * std::pow(10.0, eccessoDb / 10.0);
    return p;
}

const std::vector<int32_t> kProgrammi = {56, 0, 48};
const std::vector<bool> kAttivi = {true, true, true};

struct TPunte {
    TPunteSerie inviluppo;
    int32_t eventi = -1;
    double massimo = -1.0;
    double secondi = -1.0;
};

TPunte Punte(const TPunteProfili& p, int32_t k = 0, const std::vector<int32_t>& programmi = kProgrammi,
             const std::vector<bool>& attivi = kAttivi) {
    TPunte r;
    InviluppoPunte(r.inviluppo, k, p, programmi, attivi, r.eventi, r.massimo, r.secondi);
    return r;
}

TEST(InviluppoPunte, CutsAShortAccentByItsExcessAndReleasesIt) {
    // 9 dB over the references for 10 windows (200 ms): 6 dB cut, one window early.
    const TPunte r = Punte(Potenze(100, 40, 10, 9.0));
    ASSERT_EQ(r.inviluppo.size(), 100u);
    EXPECT_EQ(r.eventi, 1);
    EXPECT_NEAR(r.massimo, 6.0, 1e-9);
    EXPECT_EQ(r.inviluppo[38], 0.0);
    for (size_t i = 39; i < 50; ++i) EXPECT_NEAR(r.inviluppo[i], 6.0, 1e-9) << i;
    for (size_t k = 1; k < 20; ++k) EXPECT_NEAR(r.inviluppo[49 + k], 6.0 * std::pow(0.7788007831, k), 1e-9) << k;
    // Above 0.1 dB: 11 windows at 6 dB and 16 while releasing (6 x 0.7788^16 = 0.11).
    EXPECT_NEAR(r.secondi, 27 * 0.02, 1e-9);
    EXPECT_NEAR(Punte(Potenze(100, 40, 10, 40.0)).massimo, 15.0, 1e-9);
}

TEST(InviluppoPunte, LeavesLongStretchesTheEdgesAndThinReferencesAlone) {
    auto nulla = [](const TPunte& r) {
        for (double v : r.inviluppo) if (v != 0.0) return false;
        return r.eventi == 0 && r.massimo == 0.0 && r.secondi == 0.0;
    };
    EXPECT_TRUE(nulla(Punte(Potenze(100, 40, 20, 9.0))));   // 400 ms
    EXPECT_FALSE(nulla(Punte(Potenze(100, 40, 15, 9.0))));  // 300 ms still counts
    EXPECT_TRUE(nulla(Punte(Potenze(100, 0, 5, 9.0))));     // from the first window
    EXPECT_TRUE(nulla(Punte(Potenze(100, 95, 5, 9.0))));    // up to the last window

    TPunteProfili unoSolo = Potenze(100, 40, 10, 9.0);
    unoSolo[2].assign(100, 1e-6);  // -60 dB: only one reference sounds
    EXPECT_TRUE(nulla(Punte(unoSolo)));
    TPunteProfili deboli = Potenze(100, 40, 10, 9.0);
    for (auto* s : {&deboli[1], &deboli[2]}) s->assign(100, 0.000004);  // sum -51 dB
    for (double& v : deboli[0]) v *= 0.0004;
    EXPECT_TRUE(nulla(Punte(deboli)));

    // Winds, unknown programs and inactive stems are no references; only an active wind is cut.
    const TPunteProfili p = Potenze(100, 40, 10, 9.0);
    EXPECT_TRUE(nulla(Punte(p, 0, {56, 0, 60})));
    EXPECT_TRUE(nulla(Punte(p, 0, {56, -1, 48})));
    EXPECT_TRUE(nulla(Punte(p, 0, kProgrammi, {true, false, true})));
    EXPECT_TRUE(Punte(p, 0, {55, 0, 48}).inviluppo.empty());
    EXPECT_TRUE(Punte(p, 0, kProgrammi, {false, true, true}).inviluppo.empty());
    EXPECT_TRUE(Punte(p, 3).inviluppo.empty());
    EXPECT_TRUE(Punte(p, -1).inviluppo.empty());

    TPunteProfili guasti = p;
    guasti[1][44] = std::numeric_limits<double>::quiet_NaN();  // one reference left at that window
    guasti[0][45] = std::numeric_limits<double>::infinity();
    const TPunte r = Punte(guasti);
    EXPECT_EQ(r.eventi, 2);
}

constexpr uint32_t kHz = 8000;  // 20 ms windows of 160 frames

class PunteBrevi : public ::testing::Test {
protected:
    void SetUp() override {
        // Two seconds; sines with whole periods in every window.
        const std::vector<double> tromba = Accento(Sinusoide(200.0, std::sqrt(2.0) * 0.1, kHz, 2 * kHz), 50, 10, 9.0);
        ScriviWavProva(stem[0], Pcm16(), tromba);
        ScriviWavProva(stem[1], Pcm16(), Sinusoide(250.0, 0.1, kHz, 2 * kHz));
        ScriviWavProva(stem[2], Pcm16(), Sinusoide(400.0, 0.1, kHz, 2 * kHz));
        for (const auto& s : stem) {
            originali.emplace_back();
            platform::LeggiFileBinario(s, originali.back());
        }
    }

    static TFormatoWavProva Pcm16() {
        TFormatoWavProva f;
        f.Canali = 1;
        f.Frequenza = kHz;
        return f;
    }
    static std::vector<double> Accento(std::vector<double> s, size_t finestra, size_t finestre, double db) {
        for (size_t j = finestra * 160; j < (finestra + finestre) * 160; ++j) s[j] *= std::pow(10.0, db / 20.0);
        return s;
    }
    bool Intatto(size_t i) const {
        std::vector<uint8_t> b;
        platform::LeggiFileBinario(stem[i], b);
        return b == originali[i];
    }
    std::vector<std::string> FileNellaCartella() const {
        std::vector<std::string> nomi;
        for (const auto& e : fs::directory_iterator(dir.percorso())) nomi.push_back(e.path().filename().string());
        std::sort(nomi.begin(), nomi.end());
        return nomi;
    }
    bool Regola(const TPunteContinua& continua = {}, const std::vector<double>& fattori = {1.0, 1.0, 1.0}) {
        return RegolaPunteBrevi(stem, programmi, kAttivi, fattori, continua,
                                [&](const std::string& riga) { righe.push_back(riga); });
    }

    CartellaTest dir;
    std::vector<std::string> stem = {dir.file("tromba.wav"), dir.file("piano.wav"), dir.file("archi.wav")};
    std::vector<int32_t> programmi = kProgrammi;
    std::vector<std::vector<uint8_t>> originali;
    std::vector<std::string> righe;
};

TEST_F(PunteBrevi, TurnsDownAShortWindAccentInPlace) {
    const std::vector<double> prima = LeggiTuttiCampioni(stem[0]);
    ASSERT_TRUE(Regola());
    EXPECT_EQ(righe, std::vector<std::string>{"punte brevi idx1 tromba.wav: 1 eventi <=300 ms, massimo 6.00 dB, "
                                              "azione 0.54 s (RMS 20 ms, margine +3 dB)"});
    EXPECT_TRUE(Intatto(1));
    EXPECT_TRUE(Intatto(2));
    EXPECT_EQ(FileNellaCartella(), (std::vector<std::string>{"archi.wav", "piano.wav", "tromba.wav"}));

    TWav wav(stem[0]);
    EXPECT_EQ(wav.Formato(), 3);
    const std::vector<double> dopo = LeggiTuttiCampioni(stem[0]);
    ASSERT_EQ(dopo.size(), prima.size());
    auto taglioDb = [&](size_t j) { return 20.0 * std::log10(prima[j] / dopo[j]); };
    EXPECT_NEAR(taglioDb(48 * 160 - 3), 0.0, 1e-5);      // untouched before the ramp
    EXPECT_NEAR(taglioDb(48 * 160 + 81), 3.0, 0.05);     // ramping down across window 48
    EXPECT_NEAR(taglioDb(55 * 160 + 7), 6.0, 1e-4);      // inside the accent
    EXPECT_NEAR(taglioDb(60 * 160 + 1), 6.0 * 0.7788007831, 0.05);  // released after it
    EXPECT_NEAR(taglioDb(90 * 160 + 1), 0.0, 0.01);
}

TEST_F(PunteBrevi, ManualGainsAreUndoneBeforeComparing) {
    // The wind was rendered 6 dB hotter by hand: its own accent is then within the margin.
    EXPECT_FALSE(Regola({}, {2.0, 1.0, 1.0}));
    EXPECT_EQ(righe, std::vector<std::string>{"punte brevi idx1 tromba.wav: 0 eventi <=300 ms, massimo 0.00 dB, "
                                              "azione 0.00 s (RMS 20 ms, margine +3 dB)"});
    EXPECT_TRUE(Intatto(0));
}

TEST_F(PunteBrevi, DoesNothingWithoutAWindOrWithTwoStems) {
    programmi = {0, 0, 48};
    EXPECT_FALSE(Regola());
    EXPECT_TRUE(righe.empty());
    EXPECT_FALSE(RegolaPunteBrevi({stem[0], stem[1]}, {56, 0}, {true, true}, {1.0, 1.0}, {}, {}));
    EXPECT_FALSE(RegolaPunteBrevi(stem, kProgrammi, {true, true}, {1.0, 1.0, 1.0}, {}, {}));
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(Intatto(i));
}

TEST_F(PunteBrevi, ErrorsChangeNoStemAndAreReported) {
    ScriviWavProva(stem[2], [] { TFormatoWavProva f; f.Canali = 1; f.Frequenza = 48000; return f; }(),
                   Sinusoide(400.0, 0.1, 48000, 1000));
    platform::LeggiFileBinario(stem[2], originali[2]);
    EXPECT_FALSE(Regola());
    EXPECT_EQ(righe, std::vector<std::string>{"punte brevi idx1: controllo non applicato: Frequenze degli stem diverse"});
    righe.clear();
    EXPECT_FALSE(Regola({}, {1.0, 0.0, 1.0}));
    EXPECT_EQ(righe, std::vector<std::string>{"punte brevi idx1: controllo non applicato: Fattore manuale non valido"});
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(Intatto(i));
    EXPECT_EQ(FileNellaCartella().size(), 3u);
}

TEST_F(PunteBrevi, CancellingWhileWritingLeavesEveryStemAsItWas) {
    // Cancels as soon as a cut file has appeared beside the stems.
    const TPunteContinua continua = [&] {
        for (const auto& n : FileNellaCartella()) if (n.rfind("pbr", 0) == 0) return false;
        return true;
    };
    try {
        Regola(continua);
        ADD_FAILURE() << "the run was not cancelled";
    } catch (const EPunteInterrotte& e) {
        EXPECT_STREQ(e.what(), "Controllo punte interrotto");
    }
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(Intatto(i));
    EXPECT_EQ(FileNellaCartella(), (std::vector<std::string>{"archi.wav", "piano.wav", "tromba.wav"}));
}

}  // namespace
