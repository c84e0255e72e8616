// Gains, filters and curve scripts applied to stems by ffmpeg, and the user's own stem level.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "services/percorsi_programmi.h"
#include "audio/wav.h"
#include "balance/curve_ruoli.h"
#include "balance/guadagno_stem.h"
#include "balance/misura_loudness_stem.h"
#include "balance/cache_loudness.h"
#include "platform/processo.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"
#include "support/wav_builder.h"

namespace {

namespace fs = std::filesystem;

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

// Channel c has its volume in row c + 1, column 3, so the 18 rows reach channel 16; cells not
// named in volumi hold "100". The colonne argument changes only the declared column count: the
// rows stay four cells wide.
TTestiGriglia Griglia(const std::vector<std::pair<int32_t, std::string>>& volumi, int32_t colonne = 6) {
    TTestiGriglia g;
    g.Colonne = colonne;
    g.Righe.assign(18, std::vector<std::string>(4, "100"));
    for (const auto& [canale, testo] : volumi) g.Righe[static_cast<size_t>(canale + 1)][3] = testo;
    return g;
}

TEST(GuadagnoGrigliaStem, UserLevelFromTheGridAndTheDrumSlider) {
    // Cell texts are percentages, read with blanks around them allowed: " 150 " gives 1.5. Zero
    // and negative values stop at 0.01 instead of silencing the stem, and a text that is no number
    // counts as 1.0. Channel 10 has "50" here so that the cases can tell the slider from the grid:
    // with a slider value the cell is ignored, without one it gives 0.5.
    const TTestiGriglia g = Griglia({{3, "50"}, {4, "0"}, {5, "x"}, {6, " 150 "}, {7, "-20"}, {10, "50"}, {2, "25"}});
    struct Caso {
        std::string stem;
        std::optional<int32_t> cursore;
        double atteso;
    };
    const std::vector<Caso> casi = {
        {"/s/audio_ch3.wav", std::nullopt, 0.5},
        {"/s/audio_ch4.wav", std::nullopt, 0.01},
        {"/s/audio_ch5.wav", std::nullopt, 1.0},
        {"/s/audio_ch6.wav", std::nullopt, 1.5},
        {"/s/audio_ch7.wav", std::nullopt, 0.01},
        {"/s/AUDIO_CH3.WAV", std::nullopt, 0.5},
        {"/s/audio_ch10.wav", 180, 1.0},
        {"/s/audio_ch10.wav", 0, 0.01},
        {"/s/audio_ch10.wav", std::nullopt, 0.5},
        {"/s/audio_ch3.wav", 180, 0.5},  // the slider is for the drums only
        {"/s/audio_ch17.wav", std::nullopt, 1.0},
        {"/s/audio_ch0.wav", std::nullopt, 1.0},
        {"/s/audio.wav", std::nullopt, 1.0},
        {"/s/x_ch2_mix_ch5.wav", std::nullopt, 1.0},   // the last "_ch" counts: channel 5 ("x")
        {"/s/x_ch5_mix_ch2.wav", std::nullopt, 0.25},
        {"/s_ch3/audio.wav", std::nullopt, 1.0},        // only the file name counts
    };
    for (const Caso& c : casi) {
        EXPECT_DOUBLE_EQ(GuadagnoGrigliaStem(c.stem, &g, c.cursore), c.atteso) << c.stem;
    }
    EXPECT_EQ(GuadagnoGrigliaStem("/s/audio_ch3.wav", nullptr, std::nullopt), 1.0);
    // The slider is not proportional: 180 gives 1.0, but 45, a quarter of it, gives 0.5. It works
    // without a grid too.
    EXPECT_DOUBLE_EQ(GuadagnoGrigliaStem("/s/audio_ch10.wav", nullptr, 45), 0.5);
    // The declared column count decides: with 3 columns the volume in column 3 is not read, even
    // though the cell is there.
    const TTestiGriglia stretta = Griglia({{3, "50"}}, 3);
    EXPECT_EQ(GuadagnoGrigliaStem("/s/audio_ch3.wav", &stretta, std::nullopt), 1.0);
    TTestiGriglia corta = Griglia({{16, "50"}});
    // Channel 16 would be in row 17, which is gone with 17 rows left, so the level falls back to
    // 1.0.
    corta.Righe.resize(17);
    EXPECT_EQ(GuadagnoGrigliaStem("/s/audio_ch16.wav", &corta, std::nullopt), 1.0);
}

// Stems as 32-bit float WAVs, ffmpeg for real.
class GuadagnoStem : public ::testing::Test {
protected:
    // PathFFmpeg is shared by the whole program and some tests point it at a fake script, so it is
    // saved here and put back in TearDown, which runs even when an ASSERT ends the test early. The
    // loudness cache is emptied on both sides so that no measurement passes from one test to the
    // next.
    void SetUp() override {
        salvato_ = PathFFmpeg;
        PathFFmpeg = platform::CercaEseguibile("ffmpeg");
        AzzeraCacheLoudness();
    }
    void TearDown() override {
        PathFFmpeg = salvato_;
        AzzeraCacheLoudness();
    }
    // A 1 kHz stereo sine of three seconds.
    std::string Stem(const std::string& nome, double ampiezza) {
        const std::string percorso = cartella_.file(nome);
        ScriviWavFloat(percorso, 2, 48000, Sinusoide(1000, ampiezza, 48000, 3 * 48000, 2));
        return percorso;
    }
    // The largest absolute sample over both channels, on a linear scale where 1.0 is full scale.
    double Picco(const std::string& percorso) {
        double picco = 0;
        for (double v : LeggiTuttiCampioni(percorso)) picco = std::max(picco, std::abs(v));
        return picco;
    }
    double Loudness(const std::string& percorso) {
        std::vector<double> lufs;
        TProfiliLoudness profili;
        MisuraLoudnessParallela({percorso}, lufs, profili);
        return lufs[0];
    }
    // Only the stem itself is left in the folder: no copy, no backup.
    void SoloStem(const std::string& stem) {
        for (const auto& voce : fs::directory_iterator(cartella_.percorso())) {
            const std::string nome = voce.path().filename().string();
            // Only names that begin with the stem's own file name are judged, such as
            // giu_ch1.wav_norm.wav; scripts, logs and other stems in the folder are ignored.
            EXPECT_TRUE(nome == fs::path(stem).filename().string() || !nome.starts_with(fs::path(stem).filename().string()))
                << nome;
        }
    }

    CartellaTest cartella_;
    std::string salvato_;
};

TEST_F(GuadagnoStem, StaticGainsStayFloatAndNeverClip) {
    const std::string giu = Stem("giu_ch1.wav", 0.5);
    const std::string su = Stem("su_ch2.wav", 0.5);
    const double prima = Loudness(giu);
    // Starting and waiting are separate steps: the first launches ffmpeg towards a copy beside the
    // stem, the second takes the process over, waits for it and puts the copy in the stem's place.
    // The stem must not be read as the result before the wait returns.
    auto a = AvviaGuadagnoWav(giu, "", "", -6.0);
    auto b = AvviaGuadagnoWav(su, "", "", 9.0);  // both run at once
    ASSERT_TRUE(a && b);
    AttendiGuadagnoWav(std::move(a), giu);
    AttendiGuadagnoWav(std::move(b), su);

    TWav wav(giu);
    EXPECT_EQ(wav.Formato(), 3);
    EXPECT_EQ(wav.BitCampione(), 32);
    EXPECT_EQ(wav.NumFrame(), 3 * 48000);
    EXPECT_NEAR(Loudness(giu), prima - 6.0, 0.1);  // a rewritten stem is measured again
    EXPECT_NEAR(Picco(giu), 0.5 * std::pow(10.0, -6.0 / 20.0), 1e-4);
    // +9 dB would take the sine to 1.41: the limiter holds it under 0.95, nothing is cut
    // to a 16-bit step.
    EXPECT_LE(Picco(su), 0.951);
    // The lower bound shows that the limiter only trims the boosted sine: at the original level
    // the peak would still be 0.5.
    EXPECT_GT(Picco(su), 0.8);
    EXPECT_EQ(TWav(su).Formato(), 3);
    SoloStem(giu);
    SoloStem(su);
}

TEST_F(GuadagnoStem, AFilterAndACurveScriptRunThroughFFmpeg) {
    const std::string filtrato = Stem("filtro_ch3.wav", 0.1);
    // 20 dB is a factor of 10, which takes the peak from 0.1 to 1.0. Had the 99 dB been applied as
    // well, the peak would be far from that.
    auto p = AvviaGuadagnoWav(filtrato, "volume=20dB", "", 99.0);  // the filter wins over the gain
    ASSERT_TRUE(p);
    AttendiGuadagnoWav(std::move(p), filtrato);
    // Well above full scale: a float stem keeps it.
    EXPECT_NEAR(Picco(filtrato), 1.0, 1e-3);
    EXPECT_EQ(TWav(filtrato).Formato(), 3);

    // A curve: 0 dB for one second, -12 dB for one, +6 dB for the last.
    const std::string curvato = Stem("curva_ch4.wav", 0.25);
    TProfiloLoudness curva(30, 0.0);
    for (size_t i = 10; i < 20; ++i) curva[i] = -12.0;
    for (size_t i = 20; i < 30; ++i) curva[i] = 6.0;
    const std::string script = cartella_.file("zor_ruoli_1.txt");
    ASSERT_TRUE(ScriviComandiRuoli(script, curva));
    // The third argument is the folder ffmpeg runs in. It has to be the script's folder, because
    // the filter gives only the bare file name.
    p = AvviaGuadagnoWav(curvato, FiltroComandiRuoli(script), cartella_.percorso().string(), 0.0);
    ASSERT_TRUE(p);
    AttendiGuadagnoWav(std::move(p), curvato);

    std::vector<double> lufs;
    TProfiliLoudness profili;
    MisuraLoudnessParallela({curvato}, lufs, profili);
    ASSERT_EQ(profili[0].size(), 30u);
    // For a 1 kHz sine of the same amplitude A on two channels, the loudness is close to 20
    // log10(A): each channel has a mean square of A²/2, the two add up to A², and the K-weighting
    // at 1 kHz about cancels the formula's fixed offset. Here that is about -12.04 LUFS. The
    // windows read below lie late in each one-second stretch, well after the gain last changed.
    const double base = 20 * std::log10(0.25);
    EXPECT_NEAR(profili[0][8], base, 0.2);
    EXPECT_NEAR(profili[0][18], base - 12.0, 0.2);
    EXPECT_NEAR(profili[0][28], base + 6.0, 0.2);
    EXPECT_TRUE(fs::exists(script));  // the script is its caller's
}

// The script leaves out the windows that keep the gain before them: the stem comes out with
// the very samples that a script with a line for every window gives.
TEST_F(GuadagnoStem, AScriptWithoutRepeatedGainsGivesTheSamplesOfALineAWindow) {
    TProfiloLoudness curva(30, 0.0);
    for (size_t i = 7; i < 19; ++i) curva[i] = -4.5;
    // Odd windows from 19 to 25 get 3 dB and even ones -1 dB, so each of them needs a command.
    // With the changes at 0, 7 and 26 the short script has 10 lines for 30 windows.
    for (size_t i = 19; i < 26; ++i) curva[i] = i % 2 ? 3.0 : -1.0;
    const std::string script = cartella_.file("zor_ruoli_corto.txt");
    ASSERT_TRUE(ScriviComandiRuoli(script, curva));
    // The same gains written out window by window.
    std::istringstream righe(Leggi(script));
    std::map<size_t, std::string> guadagni;
    // The value is read up to the next blank, so it keeps its semicolon and can be written back as
    // it is. The time in seconds times 10, rounded, gives the window index.
    for (std::string tempo, filtro, comando, valore; righe >> tempo >> filtro >> comando >> valore;) {
        guadagni[static_cast<size_t>(std::lround(std::stod(tempo) * 10))] = valore;
    }
    ASSERT_LT(guadagni.size(), curva.size());
    std::ofstream lungo(cartella_.file("zor_ruoli_lungo.txt"));
    std::string attuale;
    for (size_t i = 0; i < curva.size(); ++i) {
        // A window missing from the map takes the gain last seen. This relies on the script having
        // a line for window 0; otherwise the first lines would have no value.
        if (guadagni.count(i)) attuale = guadagni[i];
        char tempo[16];
        std::snprintf(tempo, sizeof tempo, "%.3f", static_cast<double>(i) * 0.1);
        lungo << tempo << " volume@ruoli volume " << attuale << "\n";
    }
    // Closing flushes the script to disk before ffmpeg opens it.
    lungo.close();

    const std::string corto = Stem("corto_ch2.wav", 0.25);
    const std::string pieno = Stem("pieno_ch3.wav", 0.25);
    for (const auto& [stem, nome] : {std::pair{corto, script}, std::pair{pieno, cartella_.file("zor_ruoli_lungo.txt")}}) {
        auto p = AvviaGuadagnoWav(stem, FiltroComandiRuoli(nome), cartella_.percorso().string(), 0.0);
        ASSERT_TRUE(p);
        AttendiGuadagnoWav(std::move(p), stem);
    }
    EXPECT_EQ(LeggiTuttiCampioni(corto), LeggiTuttiCampioni(pieno));
    // Equal samples alone would also come out if neither script had any effect, so the result must
    // differ from the plain sine too.
    EXPECT_NE(LeggiTuttiCampioni(corto), Sinusoide(1000, 0.25, 48000, 3 * 48000, 2));
}

TEST_F(GuadagnoStem, FailingFFmpegLeavesTheStemAsItWas) {
    const std::string stem = Stem("fallito_ch5.wav", 0.3);
    const std::string prima = Leggi(stem);
    // The process starts even with a filter ffmpeg does not know; the failure shows only in the
    // wait, as an exception that names the stem without its folder.
    auto p = AvviaGuadagnoWav(stem, "filtro_che_non_esiste=1", "", 0.0);
    ASSERT_TRUE(p);
    try {
        AttendiGuadagnoWav(std::move(p), stem);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Applicazione bilanciamento non riuscita: fallito_ch5.wav");
    }
    EXPECT_EQ(Leggi(stem), prima);
    SoloStem(stem);

    // An ffmpeg that writes a copy and then fails: the copy goes too.
    PathFFmpeg = ScriviProgrammaFinto(cartella_.percorso() / "bin", "ffmpeg",
                                      "for a; do last=\"$a\"; done\necho x > \"${last#file:}\"\nexit 1");
    // The fake ffmpeg takes its last argument as the output path, strips the "file:" prefix,
    // writes there and exits with 1, so a partial copy exists when the failure is noticed.
    p = AvviaGuadagnoWav(stem, "", "", -3.0);
    ASSERT_TRUE(p);
    EXPECT_THROW(AttendiGuadagnoWav(std::move(p), stem), std::runtime_error);
    EXPECT_EQ(Leggi(stem), prima);
    SoloStem(stem);
}

TEST_F(GuadagnoStem, CommandLines) {
    const std::string registro = cartella_.file("argomenti.txt");
    // The fake logs its working folder and then one argument per line, and also creates the output
    // file, since the wait needs a copy to put in the stem's place.
    PathFFmpeg = ScriviProgrammaFinto(cartella_.percorso() / "bin", "ffmpeg",
                                      "pwd >> '" + registro + "'\nfor a; do echo \"$a\" >> '" + registro +
                                          "'; done\nfor a; do last=\"$a\"; done\necho x > \"${last#file:}\"");
    const std::string stem = cartella_.file("righe_ch6.wav");
    std::ofstream(stem) << "x";
    const std::string comune = "-nostats\n-loglevel\nerror\n-nostdin\n-y\n-i\nfile:" + stem + "\n-af\n";
    const std::string uscita = "-c:a\npcm_f32le\nfile:" + stem + "_norm.wav\n";
    const std::string qui = fs::current_path().string() + "\n";
    struct Caso {
        std::string filtro;
        std::string cartella;
        double db;
        std::string atteso;
    };
    // Without a filter the gain becomes a volume filter with two decimals, and -0.001 is written
    // as 0.00, not -0.00. The limiter is added for the 2 dB boost but not for a cut or for zero. A
    // given filter is passed alone, without the 5 dB or a limiter, and its folder replaces the
    // current one as working folder.
    const std::vector<Caso> casi = {
        {"", "", -3.5, qui + comune + "volume=-3.50dB\n" + uscita},
        {"", "", 0.0, qui + comune + "volume=0.00dB\n" + uscita},
        {"", "", -0.001, qui + comune + "volume=0.00dB\n" + uscita},
        {"", "", 2.0, qui + comune + "volume=2.00dB,alimiter=limit=0.95:level=disabled:attack=1:release=50:asc=0\n" + uscita},
        {"asendcmd=filename=c.txt,volume@ruoli=1", cartella_.percorso().string(), 5.0,
         cartella_.percorso().string() + "\n" + comune + "asendcmd=filename=c.txt,volume@ruoli=1\n" + uscita},
    };
    for (const Caso& c : casi) {
        // The fake appends to its log, so each case has to start without the lines of the one
        // before.
        fs::remove(registro);
        auto p = AvviaGuadagnoWav(stem, c.filtro, c.cartella, c.db);
        ASSERT_TRUE(p);
        AttendiGuadagnoWav(std::move(p), stem);
        EXPECT_EQ(Leggi(registro), c.atteso) << c.filtro << c.db;
    }
}

TEST_F(GuadagnoStem, AStemThatCannotBeMovedAsideStaysAndTheCopyGoes) {
    // ffmpeg "succeeds" for a stem that is not there: nothing to keep aside.
    PathFFmpeg = ScriviProgrammaFinto(cartella_.percorso() / "bin", "ffmpeg",
                                      "for a; do last=\"$a\"; done\necho x > \"${last#file:}\"");
    const std::string manca = cartella_.file("manca_ch7.wav");
    auto p = AvviaGuadagnoWav(manca, "", "", 1.0);
    ASSERT_TRUE(p);
    try {
        AttendiGuadagnoWav(std::move(p), manca);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Impossibile conservare il WAV prima del bilanciamento");
    }
    // The copy that the fake wrote has to be removed, or a later look at the folder would find a
    // _norm.wav without its stem.
    EXPECT_FALSE(fs::exists(manca + "_norm.wav"));

    // A missing process is a failed application, not a crash.
    const std::string stem = Stem("nessuno_ch8.wav", 0.1);
    EXPECT_THROW(AttendiGuadagnoWav(nullptr, stem), std::runtime_error);
    EXPECT_TRUE(fs::exists(stem));
}

}  // namespace
