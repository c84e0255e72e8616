#include "audio/misure_loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "support/ambiente_prova.h"
#include "audio/wav_scrittura.h"
#include "support/file_temp.h"

namespace {

// Output captured from /usr/bin/ffmpeg 5.1 (the build configuration lines and most of the
// per-frame meter lines left out).
std::string Dati(const std::string& nome) {
    std::ifstream file(std::string(TOBRISA_SOURCE_DIR) + "/tests/audio/dati/" + nome, std::ios::binary);
    std::stringstream testo;
    testo << file.rdbuf();
    // A missing data file reads as empty text. The failure is recorded here with the file name,
    // but the test goes on, since the fatal assertions cannot be used in a function that returns a
    // value.
    EXPECT_FALSE(testo.str().empty()) << nome;
    return testo.str();
}

std::vector<std::string> Righe(const std::string& testo) {
    std::vector<std::string> righe;
    std::stringstream flusso(testo);
    // Splits at line feeds only: a carriage return stays on its line, blank lines are kept, and a
    // last line without a line feed still counts.
    for (std::string riga; std::getline(flusso, riga);) righe.push_back(riga);
    return righe;
}

TEST(LeggiRiepilogoEbur128, TakesTheLastOfSeveralSummaries) {
    // ffmpeg prints empty summaries while it configures the graph, then one per meter.
    std::string i;
    std::string picco;
    ASSERT_TRUE(LeggiRiepilogoEbur128(Dati("ebur128_due_riepiloghi.txt"), i, picco));
    EXPECT_EQ(i, "-28.6");
    EXPECT_EQ(picco, "-18.8");
}

TEST(LeggiRiepilogoEbur128, InfinitiesAndMissingValuesComeBackAsText) {
    std::string i;
    std::string picco;
    ASSERT_TRUE(LeggiRiepilogoEbur128(Dati("ebur128_silenzio.txt"), i, picco));
    EXPECT_EQ(i, "-70.0");
    EXPECT_EQ(picco, "-inf");

    // Values that are not finite numbers still count as found: the reader returns true and hands
    // over the text, leaving the caller to decide what they mean.
    const std::string menoInfinito = "Summary:\n\n  Integrated loudness:\n    I:         -inf LUFS\n"
                                     "  True peak:\n    Peak:       nan dBFS\n";
    ASSERT_TRUE(LeggiRiepilogoEbur128(menoInfinito, i, picco));
    EXPECT_EQ(i, "-inf");
    EXPECT_EQ(picco, "nan");

    // Without the "Summary:" marker nothing is taken, and the strings left by the previous call
    // are cleared.
    EXPECT_FALSE(LeggiRiepilogoEbur128("I: -20.0 LUFS  Peak: -1.0", i, picco));
    EXPECT_EQ(i, "");
    EXPECT_EQ(picco, "");
    // A summary without its true-peak block.
    EXPECT_FALSE(LeggiRiepilogoEbur128("Summary:\n  I:   -20.0 LUFS\n  Peak: -1.0 dBFS\n", i, picco));
    // The loudness is handed over although the call returned false, so a filled string alone does
    // not mean that the whole summary was read.
    EXPECT_EQ(i, "-20.0");
    EXPECT_EQ(picco, "");
}

TEST(LeggiIntegratoEbur128, LastSummaryLineWithNothingBeforeItsLabel) {
    struct Caso {
        std::string uscita;
        bool letto;
        double lufs;
    };
    // A decimal comma, a carriage return and a missing blank before the unit are accepted; a
    // missing unit is not. Lines with other text before "I:" are passed over, so the -5.0 of a
    // meter line does not replace -20.0. The last proper line decides even when its number is
    // unreadable: -20.0 followed by "abc" fails instead of falling back to -20.0.
    const std::vector<Caso> casi = {
        {"  Integrated loudness:\n    I:         -16.5 LUFS\n", true, -16.5},
        {"    I:         -16,5 LUFS\r\n", true, -16.5},
        {"\tI: -16.5LUFS", true, -16.5},
        {"[x] t: 0.1 M: -3 I: -5.0 LUFS\n", false, 0},
        {"    I:  -20.0 LUFS\n[x] t: 0.1 M: -3 I: -5.0 LUFS\n", true, -20.0},
        {"    I:  -20.0 LUFS\n    I:  -21.5 LUFS\n", true, -21.5},
        {"    I:  -20.0 LUFS\n    I:  abc LUFS\n", false, 0},
        {"    I:  abc LUFS\n", false, 0},
        {"    I:  nan LUFS\n", false, 0},
        {"    I:  -inf LUFS\n", false, 0},
        {"    I:  -20.0\n", false, 0},
        {"", false, 0},
    };
    for (const Caso& c : casi) {
        double lufs = 0;
        EXPECT_EQ(LeggiIntegratoEbur128(c.uscita, lufs), c.letto) << c.uscita;
        if (c.letto) {
            EXPECT_EQ(lufs, c.lufs) << c.uscita;
        }
    }
}

// On what ffmpeg really prints the two readers agree: the last summary's "I:" line.
TEST(LeggiIntegratoEbur128, AgreesWithTheSummaryReaderOnFFmpegOutput) {
    for (const char* nome : {"ebur128_due_riepiloghi.txt", "ebur128_silenzio.txt"}) {
        const std::string uscita = Dati(nome);
        std::string i;
        std::string picco;
        double lufs = 0;
        ASSERT_TRUE(LeggiRiepilogoEbur128(uscita, i, picco)) << nome;
        ASSERT_TRUE(LeggiIntegratoEbur128(uscita, lufs)) << nome;
        // The fallback 0.0 differs from both figures expected in these files, -28.6 and -70.0, so
        // a text that could not be converted would show up as a mismatch.
        EXPECT_EQ(lufs, NumeroOppure(i, 0.0)) << nome;
    }
}

TEST(LeggiLRA, ReadsTheSummaryRange) {
    double lra = -5;
    ASSERT_TRUE(LeggiLRA(Dati("ebur128_due_riepiloghi.txt"), lra));
    EXPECT_DOUBLE_EQ(lra, 20.0);
    ASSERT_TRUE(LeggiLRA(Dati("ebur128_silenzio.txt"), lra));
    EXPECT_DOUBLE_EQ(lra, 0.0);

    EXPECT_FALSE(LeggiLRA("no range here", lra));
    EXPECT_DOUBLE_EQ(lra, 0.0);
    // A loudness range is the distance between two levels, so a negative one is refused just like
    // a text without digits.
    EXPECT_FALSE(LeggiLRA("LRA:   -3.0 LU", lra));
    EXPECT_FALSE(LeggiLRA("LRA: ?", lra));
    ASSERT_TRUE(LeggiLRA("LRA: 7.5", lra));  // no unit at the end of the text
    EXPECT_DOUBLE_EQ(lra, 7.5);
}

TEST(LeggiAstats, MatchesTheInstanceNameExactly) {
    const std::vector<std::string> righe = Righe(Dati("astats_nomi_simili.txt"));
    double livello = 0;
    ASSERT_TRUE(LeggiAstats(righe, "mid", livello));
    EXPECT_DOUBLE_EQ(livello, -27.558384);
    ASSERT_TRUE(LeggiAstats(righe, "midx", livello));
    EXPECT_DOUBLE_EQ(livello, -33.578984);
    // "mi" is the beginning of both names in the file, so matching by prefix would wrongly find a
    // level here. An unknown instance returns false and sets the level to -120.
    EXPECT_FALSE(LeggiAstats(righe, "mi", livello));
    EXPECT_DOUBLE_EQ(livello, -120.0);

    // The last line wins; "-inf" and unreadable numbers are digital silence.
    ASSERT_TRUE(LeggiAstats({"[astats@a @ 0x1] RMS level dB: -10.0", "[astats@a @ 0x1] RMS level dB: -inf"}, "a",
                            livello));
    EXPECT_DOUBLE_EQ(livello, -120.0);
    // A line that is found but unreadable returns true with -120, while an absent instance returns
    // false with the same level. Only the return value tells the two apart.
    ASSERT_TRUE(LeggiAstats({"[astats@a @ 0x1] RMS level dB: rotto"}, "a", livello));
    EXPECT_DOUBLE_EQ(livello, -120.0);
}

TEST(MisuraProfiloStile, BandsAndSidesRelativeToTheWholeMix) {
    std::array<double, 7> bande{};
    double lati = 0;
    ASSERT_TRUE(MisuraProfiloStile(Dati("profilo_stile.txt"), bande, lati));
    const double totale = -27.558384;
    const std::array<double, 7> attese = {-41.186202, -42.865294, -42.579957, -40.016370,
                                          -40.934756, -40.911577, -39.091895};
    // Levels in dB are subtracted, which gives a ratio to the whole mix: the first band is
    // -41.186202 + 27.558384 = -13.627818 dB. Loudness of the song as a whole therefore drops out
    // of the profile.
    for (size_t j = 0; j < 7; ++j) EXPECT_NEAR(bande[j], attese[j] - totale, 1e-9) << j;
    EXPECT_NEAR(lati, -27.554255 - -27.558384, 1e-9);

    // A silent mix, or a band missing, gives no profile.
    std::string silenzio = Dati("profilo_stile.txt");
    // The appended line comes last and so replaces the total, while the seven bands stay readable.
    // What fails is the silent total, and the bands must come back as zeros.
    silenzio += "\n[astats@tot @ 0x2] RMS level dB: -inf\n";
    EXPECT_FALSE(MisuraProfiloStile(silenzio, bande, lati));
    EXPECT_EQ(bande, (std::array<double, 7>{}));
    EXPECT_FALSE(MisuraProfiloStile("[astats@tot @ 0x2] RMS level dB: -20\n", bande, lati));
}

// The command lines, one argument per line and "----" after each run, of the stand-in ffmpeg.
std::vector<std::string> ArgomentiRegistrati(const std::string& registro) {
    return Righe(ContenutoFile(registro));
}

TEST(MisuraLoudnessSegmento, WindowArgumentsOnlyForALength) {
    CartellaTest dir;
    AmbienteProva ambiente;
    const std::string registro = dir.file("argomenti.txt");
    ambiente.Imposta("TOBRISA_FFMPEG_ARGS", registro);
    ambiente.Imposta("TOBRISA_FFMPEG_STAMPA",
                     std::string(TOBRISA_SOURCE_DIR) + "/tests/audio/dati/ebur128_due_riepiloghi.txt");
    const std::string finto = std::string(TOBRISA_TEST_HELPERS_DIR) + "/tobrisa_finto_ffmpeg";
    double loudness = 0;
    // A length of 0 means the whole file, and the start of 7 is then ignored: the first run below
    // has neither "-ss" nor "-t".
    ASSERT_TRUE(MisuraLoudnessSegmento(finto, dir.file("a,b.wav"), 7, 0, loudness));
    EXPECT_DOUBLE_EQ(loudness, -28.6);
    ASSERT_TRUE(MisuraLoudnessSegmento(finto, dir.file("a,b.wav"), 7, 5, loudness));
    const std::string file = "file:" + dir.file("a,b.wav");
    // Both runs land in the same record, in call order. The comma in the name needs no escaping
    // because the path is an argument of its own, outside the filter text, and the "file:" prefix
    // stops ffmpeg from reading a protocol into it.
    const std::vector<std::string> attesi = {
        "-nostats", "-loglevel", "info", "-i", file, "-af", "ebur128=peak=true", "-f", "null", "-", "----",
        "-nostats", "-loglevel", "info", "-ss", "7", "-t", "5", "-i", file, "-af", "ebur128=peak=true", "-f", "null",
        "-", "----"};
    EXPECT_EQ(ArgomentiRegistrati(registro), attesi);
}

class MisuraLoudnessSegmentoTest : public ::testing::Test {
protected:
    // Three seconds of a quiet sine, then three of a loud one.
    void SetUp() override {
        TScrittoreWavFloat w(file_, 2, 48000, 6 * 48000);
        // One second of stereo, refilled for each of the six writes. A 1000 Hz sine completes
        // whole cycles in a second, so the blocks join without a click, even where the amplitude
        // changes.
        std::vector<float> blocco(2 * 48000);
        for (int s = 0; s < 6; ++s) {
            const double a = s < 3 ? 0.05 : 0.5;
            for (int j = 0; j < 48000; ++j) {
                blocco[2 * j] = blocco[2 * j + 1] = static_cast<float>(a * std::sin(2 * M_PI * 1000.0 * j / 48000.0));
            }
            w.Scrivi(blocco);
        }
        w.Chiudi();
    }
    CartellaTest dir_;
    // Built from dir_, so it must stay declared after it: members are initialised in declaration
    // order. The blank in the name also checks that the path travels as a single argument.
    std::string file_ = dir_.file("due livelli.wav");
};

TEST_F(MisuraLoudnessSegmentoTest, MeasuresTheWholeFileOrAWindow) {
    double intera = 0;
    double quieta = 0;
    double forte = 0;
    ASSERT_TRUE(MisuraLoudnessSegmento("/usr/bin/ffmpeg", file_, 0, 0, intera));
    ASSERT_TRUE(MisuraLoudnessSegmento("/usr/bin/ffmpeg", file_, 0, 3, quieta));
    ASSERT_TRUE(MisuraLoudnessSegmento("/usr/bin/ffmpeg", file_, 3, 3, forte));
    // 20 dB apart; the whole file is gated to about the loud half.
    EXPECT_NEAR(forte - quieta, 20.0, 0.3);
    // Averaging the power of both halves would land about 3 dB below the loud one. The relative
    // gate sits 10 LU under that average, at about -13 dB from the loud half, so the quiet blocks
    // at -20 dB are left out.
    EXPECT_NEAR(intera, forte, 1.0);
    EXPECT_LT(intera, 0.0);
}

TEST_F(MisuraLoudnessSegmentoTest, SilenceReadsAsTheMeterFloorAndErrorsFail) {
    CartellaTest dir;
    const std::string silenzio = dir.file("silenzio.wav");
    TScrittoreWavFloat w(silenzio, 2, 48000, 48000);
    w.Scrivi(std::vector<float>(2 * 48000, 0.0f));
    w.Chiudi();
    // This ffmpeg's meter reads digital silence as -70 LUFS, a value below 0.
    double loudness = 5;
    EXPECT_TRUE(MisuraLoudnessSegmento("/usr/bin/ffmpeg", silenzio, 0, 0, loudness));
    EXPECT_DOUBLE_EQ(loudness, -70.0);
    EXPECT_FALSE(MisuraLoudnessSegmento("/usr/bin/ffmpeg", dir.file("manca.wav"), 0, 0, loudness));
    // A failure overwrites the previous -70 with 0, a value that cannot be mistaken for a measured
    // level below 0.
    EXPECT_DOUBLE_EQ(loudness, 0.0);
    // A file this process cannot read goes to ffmpeg, here one that does not exist.
    const std::string testo = dir.file("testo.wav");
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // measure opens the file.
    std::ofstream(testo) << "not audio";
    EXPECT_FALSE(MisuraLoudnessSegmento(dir.file("nessun_ffmpeg"), testo, 0, 0, loudness));
}

TEST(MisuraLoudnessSegmento, AnInfiniteLoudnessFails) {
    CartellaTest dir;
    AmbienteProva ambiente;
    const std::string riepilogo = dir.file("riepilogo.txt");
    std::ofstream(riepilogo) << "Summary:\n  I:   -inf LUFS\n  True peak:\n    Peak:   -inf dBFS\n";
    ambiente.Imposta("TOBRISA_FFMPEG_STAMPA", riepilogo);
    // Starts at 5, which is not an expected result, so the 0.0 below shows that the failing call
    // wrote its output.
    double loudness = 5;
    EXPECT_FALSE(MisuraLoudnessSegmento(std::string(TOBRISA_TEST_HELPERS_DIR) + "/tobrisa_finto_ffmpeg",
                                        dir.file("x.wav"), 0, 0, loudness));
    EXPECT_DOUBLE_EQ(loudness, 0.0);
}

// What ffmpeg prints where the loudness figure belongs is read as a figure only when it is
// one: anything else fails the measure rather than pass for a level.
TEST(MisuraLoudnessSegmento, GarbageInTheSummaryFails) {
    CartellaTest dir;
    AmbienteProva ambiente;
    const std::string riepilogo = dir.file("riepilogo.txt");
    ambiente.Imposta("TOBRISA_FFMPEG_STAMPA", riepilogo);
    const std::string finto = std::string(TOBRISA_TEST_HELPERS_DIR) + "/tobrisa_finto_ffmpeg";
    struct Caso {
        const char* nome;
        const char* valore;  // after "I:"
        bool riesce;
        double loudness;
    };
    // The number must be valid as a whole: "-23.5.1" is not cut down to -23.5, and -1e999
    // overflows a double and fails. A positive loudness is refused even though it parses.
    for (const Caso& c : {Caso{"a figure", "-23.5 LUFS", true, -23.5}, Caso{"words", "abc LUFS", false, 0.0},
                          Caso{"two points", "-23.5.1 LUFS", false, 0.0}, Caso{"nan", "nan LUFS", false, 0.0},
                          Caso{"beyond double", "-1e999 LUFS", false, 0.0}, Caso{"nothing", "", false, 0.0},
                          Caso{"positive", "3.0 LUFS", false, 0.0}}) {
        SCOPED_TRACE(c.nome);
        std::ofstream(riepilogo, std::ios::trunc)
            << "Summary:\n  Integrated loudness:\n    I:   " << c.valore << "\n  True peak:\n    Peak:   -3.0 dBFS\n";
        double loudness = 5;
        EXPECT_EQ(MisuraLoudnessSegmento(finto, dir.file("x.wav"), 0, 0, loudness), c.riesce);
        EXPECT_DOUBLE_EQ(loudness, c.loudness);
    }
}

}  // namespace
