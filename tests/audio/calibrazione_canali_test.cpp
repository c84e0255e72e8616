/*
 * Checks a calibration that renders one test note per channel through fluidsynth, measures each
 * peak and returns gains that bring the channels to their mean. The fixture's tests run a fake
 * synthesizer, which takes its orders from the text inside the bank file and logs its arguments to
 * a file named by an environment variable. They then compare gains, logged command lines and
 * leftover temporary files. The last test uses the real program when it is installed.
 */
#include "audio/calibrazione_canali.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cartella_temp.h"
#include "platform/file_binario.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

namespace fs = std::filesystem;

const std::string kFinto = std::string(TOBRISA_TEST_HELPERS_DIR) + "/tobrisa_finto_fluidsynth";

TEST(ScriviMidiCalibrazione, WritesTheOneNoteSong) {
    CartellaTest dir;
    const std::string p = dir.file("nota.mid");
    ASSERT_TRUE(ScriviMidiCalibrazione(p, 480, 5, 960));
    std::vector<uint8_t> b;
    ASSERT_TRUE(platform::LeggiFileBinario(p, b));
    // Format 0, one track, division 0x01E0 = 480, track length 17. The note lasts 0x87 0x40 = 7 x
    // 128 + 64 = 960 ticks, and the end of track follows 0x81 0x70 = 240 ticks later, half the
    // division.
    const Bytes attesi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 17,
                          0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64, 0x87, 0x40, 0x80, 0x3C, 0x00,
                          0x81, 0x70, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(b, attesi);

    // The longest delta time takes four bytes; a division of 1 ends the track at once.
    ASSERT_TRUE(ScriviMidiCalibrazione(p, 1, 127, 0x0FFFFFFF));
    ASSERT_TRUE(platform::LeggiFileBinario(p, b));
    // Offset 29 is the note-off's delta time: 14 bytes of file header, 8 of track header, 3 of
    // program change and 4 of note-on come before it. Half of a division of 1 rounds down to 0,
    // hence the zero delta before the end of track.
    EXPECT_EQ(Bytes(b.begin() + 29, b.end()), Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}));

    // Removed first, so that the last check proves the refused calls create no file. Programs run
    // from 0 to 127.
    fs::remove(p);
    EXPECT_FALSE(ScriviMidiCalibrazione(p, 480, 128, 960));
    EXPECT_FALSE(ScriviMidiCalibrazione(p, 480, -1, 960));
    EXPECT_FALSE(ScriviMidiCalibrazione(p, 480, 0, -1));
    EXPECT_FALSE(fs::exists(p));
}

class Calibrazione : public ::testing::Test {
protected:
    void SetUp() override {
        registro = dir.file("registro.txt");
        // The synthesizer runs as a child process and inherits this variable, so it must be set
        // before a calibration starts.
        setenv("TOBRISA_FINTO_REGISTRO", registro.c_str(), 1);
    }
    void TearDown() override { unsetenv("TOBRISA_FINTO_REGISTRO"); }

    // Writes a bank whose content is a command: "picco 0.4" asks for a render with that peak,
    // "nulla" gives no usable one and "lento" hangs.
    std::string Banco(const std::string& nome, const std::string& comando) {
        const std::string p = dir.file(nome);
        std::ofstream(p) << comando;
        return p;
    }
    // A log that was never written gives an empty list.
    std::vector<std::string> Righe() const {
        std::ifstream in(registro);
        std::vector<std::string> r;
        for (std::string riga; std::getline(in, riga);) r.push_back(riga);
        return r;
    }
    static size_t FileTemporaneiRimasti() {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(platform::CartellaTemporanea())) {
            const std::string nome = e.path().filename().string();
            n += nome.rfind("calib_", 0) == 0;
        }
        return n;
    }

    CartellaTest dir;
    std::string registro;
};

TEST_F(Calibrazione, BringsEveryMeasuredPeakToTheMean) {
    // Index 4 has no bank file, 5 asks for program 130, 6 yields no usable render and 7 has a peak
    // too small to count. These four stay at gain 1.0 and out of the mean.
    const std::vector<int32_t> programmi = {0, 40, 73, 24, 0, 130, 0, 33};
    const std::vector<std::string> banchi = {
        Banco("a.sf2", "picco 0.4"), Banco("b.sf2", "picco 0.1"),   Banco("c.sf2", "picco 0.2"),
        Banco("d.sf2", "picco 0.9"), dir.file("manca.sf2"),          Banco("f.sf2", "picco 0.5"),
        Banco("g.sf2", "nulla"),     Banco("h.sf2", "picco 0.0005"),
    };
    std::array<double, 16> g{};
    ASSERT_TRUE(CalibraGuadagniCanali(kFinto, programmi, banchi, g));
    const double media = (0.4 + 0.1 + 0.2 + 0.9) / 4.0;  // 0.4: channel 1 is a quarter of it
    EXPECT_NEAR(g[0], media / 0.4, 1e-6);
    // The mean is taken over the raw peaks, 1.6 / 4 = 0.4. This channel would need 0.4 / 0.1 = 4
    // and is held at the upper bound.
    EXPECT_DOUBLE_EQ(g[1], 2.0);
    EXPECT_NEAR(g[2], media / 0.2, 1e-6);
    EXPECT_DOUBLE_EQ(g[3], 0.5);  // 0.4 / 0.9 is held at the lower bound
    for (size_t i = 4; i < 16; ++i) EXPECT_EQ(g[i], 1.0) << i;

    // Renders for the five channels with a bank and a program, each its own test song.
    const auto righe = Righe();
    // Indexes 0 to 3, 6 and 7 start a run. Indexes 4 and 5 are dropped beforehand, 6 and 7 only
    // after their render.
    ASSERT_EQ(righe.size(), 6u);
    std::istringstream prima(righe[0]);
    std::vector<std::string> arg;
    for (std::string a; std::getline(prima, a, '|');) arg.push_back(a);
    // Sixteen arguments, plus a last field in which the fake synthesizer logs the MIDI file in
    // hexadecimal, since the file itself is gone by the time the test looks.
    ASSERT_EQ(arg.size(), 17u);
    const std::string cartella = platform::CartellaTemporanea();
    EXPECT_EQ(arg[0], "-F");
    EXPECT_EQ(arg[1].rfind(cartella + "calib_wav_", 0), 0u);
    EXPECT_EQ(arg[1].substr(arg[1].size() - 6), "_0.wav");
    EXPECT_EQ(std::vector<std::string>(arg.begin() + 2, arg.begin() + 14),
              (std::vector<std::string>{"-n", "-i", "-r", "44100", "-g", "1.0", "-o",
                                        "synth.dynamic-sample-loading=yes", "-o", "synth.reverb.active=no", "-o",
                                        "synth.chorus.active=no"}));
    EXPECT_EQ(arg[14], banchi[0]);
    EXPECT_EQ(arg[15].rfind(cartella + "calib_nota_", 0), 0u);
    EXPECT_EQ(arg[16], "4D546864000000060000000101E04D54726B0000001100C00000903C648740803C008170FF2F00");
    // 0x28 is 40. The second line belongs to index 1, so this relies on the runs being logged in
    // channel order.
    EXPECT_NE(righe[1].find("00C028"), std::string::npos);  // program 40 for channel 2
    EXPECT_EQ(FileTemporaneiRimasti(), 0u);
}

TEST_F(Calibrazione, NeedsTwoMeasuredChannels) {
    std::array<double, 16> g{};
    // Filled with 7.0 to show that a failed calibration still sets all 16 gains to 1.0.
    g.fill(7.0);
    EXPECT_FALSE(CalibraGuadagniCanali(kFinto, {0, 0}, {Banco("a.sf2", "picco 0.4"), Banco("b.sf2", "nulla")}, g));
    for (double v : g) EXPECT_EQ(v, 1.0);
    // Both banks ask for a good peak here and in the next call, so what fails is the synthesizer's
    // path, first empty and then naming no file.
    EXPECT_FALSE(CalibraGuadagniCanali("", {0, 0}, {Banco("c.sf2", "picco 0.4"), Banco("d.sf2", "picco 0.2")}, g));
    EXPECT_FALSE(CalibraGuadagniCanali(dir.file("fluidsynth"), {0, 0},
                                       {Banco("e.sf2", "picco 0.4"), Banco("f.sf2", "picco 0.2")}, g));
    EXPECT_EQ(FileTemporaneiRimasti(), 0u);
}

TEST_F(Calibrazione, StopsARenderThatHangs) {
    std::array<double, 16> g{};
    const auto inizio = std::chrono::steady_clock::now();
    EXPECT_FALSE(CalibraGuadagniCanali(kFinto, {0, 0}, {Banco("a.sf2", "lento"), Banco("b.sf2", "picco 0.2")}, g));
    // The calibration itself has to end the hung render. The second channel is still rendered,
    // which gives two log lines, but one measured peak is not enough for a mean.
    EXPECT_LT(std::chrono::steady_clock::now() - inizio, std::chrono::seconds(15));
    EXPECT_EQ(Righe().size(), 2u);
}

TEST(CalibrazioneFluidsynth, LevelsTwoRealPresets) {
    const std::string fluidsynth = "/usr/bin/fluidsynth";
    const std::string banco = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!fs::exists(fluidsynth) || !fs::exists(banco)) GTEST_SKIP() << "fluidsynth or TimGM6mb missing";
    std::array<double, 16> g{};
    ASSERT_TRUE(CalibraGuadagniCanali(fluidsynth, {0, 40}, {banco, banco}, g));
    // Two channels brought to their mean m = (p0 + p1) / 2 with g = m / p: 1/g0 + 1/g1 = 2.
    EXPECT_NE(g[0], 1.0);
    // Holds while neither gain is cut at 2.0, that is while the louder peak is at most three times
    // the other. The lower bound 0.5 cannot cut in with just two channels.
    EXPECT_NEAR(1.0 / g[0] + 1.0 / g[1], 2.0, 1e-9);
}

}  // namespace
