/*
 * Builds short WAV signals and checks whether PianificaFinaleMorbido plans a fade, and where. The
 * tests shape interleaved samples, write them into a temporary folder, and let Pianifica gather
 * the returned flag and the two output values. A sudden stop must give a fade that ends at the
 * stop; a gradual decay, a short or faint sound, or an unsupported or damaged file must give none.
 */
#include "audio/finale_morbido.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/wav_builder.h"

namespace {

// In hertz, not kilohertz: seconds times this value give frames, so 6 s are 48000 frames.
constexpr uint32_t kHz = 8000;

// A 440 Hz tone of the given length, followed by digital silence up to `totale` seconds.
std::vector<double> TonoPoiSilenzio(double secondi, double totale, double ampiezza = 0.5, uint16_t canali = 2) {
    std::vector<double> s = Sinusoide(440.0, ampiezza, kHz, static_cast<int64_t>(secondi * kHz), canali);
    // The samples are interleaved, so the size is frames times channels: 20 s of stereo are 320000
    // values.
    s.resize(static_cast<size_t>(totale * kHz) * canali, 0.0);
    return s;
}

struct Esito {
    bool sfuma;
    double inizio;
    double durata;
};

Esito Pianifica(const std::string& p) {
    // Zeroed first, so an output the planner leaves untouched reads as 0.
    Esito e{};
    e.sfuma = PianificaFinaleMorbido(p, e.inizio, e.durata);
    return e;
}

TEST(FinaleMorbido, FadesAnAbruptEndingToWhereTheSoundStops) {
    CartellaTest dir;
    const std::string p = dir.file("mix.wav");
    struct Caso {
        const char* nome;
        std::vector<double> segnale;
        uint16_t canali;
        double inizio;
        double durata;
    };
    // Start plus length is the moment the tone stops: 13 + 2 = 15, 8 + 2 = 10, 3.75 + 1.25 = 5.
    // The last fade is shorter, a quarter of its 5 s of sound.
    const Caso casi[] = {
        {"stop into silence", TonoPoiSilenzio(15.0, 20.0), 2, 13.0, 2.0},
        {"still sounding at the end", TonoPoiSilenzio(10.0, 10.0), 2, 8.0, 2.0},
        {"6 s file stopping at 5 s", TonoPoiSilenzio(5.0, 6.0, 0.5, 1), 1, 3.75, 1.25},
    };
    for (const Caso& c : casi) {
        for (const bool flt : {false, true}) {
            TFormatoWavProva f;
            f.Formato = flt ? 3 : 1;
            f.Bit = flt ? 32 : 16;
            f.Canali = c.canali;
            f.Frequenza = kHz;
            ScriviWavProva(p, f, c.segnale);
            const Esito e = Pianifica(p);
            EXPECT_TRUE(e.sfuma) << c.nome;
            EXPECT_NEAR(e.inizio, c.inizio, 1e-9) << c.nome;
            EXPECT_NEAR(e.durata, c.durata, 1e-9) << c.nome;
        }
    }
}

TEST(FinaleMorbido, LeavesASongThatFadesByItselfAlone) {
    CartellaTest dir;
    const std::string p = dir.file("mix.wav");
    // 4 s steady, then a decay of 30 dB a second: 9 dB in 300 ms, never 18.
    std::vector<double> s = Sinusoide(440.0, 0.5, kHz, 10 * kHz, 2);
    for (size_t j = 4 * kHz; j < 10 * kHz; ++j) {
        const double db = -30.0 * (static_cast<double>(j) / kHz - 4.0);
        s[2 * j] *= std::pow(10.0, db / 20.0);
        s[2 * j + 1] = s[2 * j];
    }
    // Float samples keep the faint tail; 16 bits would round it to zero about 3 s into the decay
    // and so create a stop of their own.
    ScriviWavFloat(p, 2, kHz, s);
    EXPECT_FALSE(Pianifica(p).sfuma);

    // The same decay cut off 30 dB down is a sudden stop again.
    for (size_t j = 5 * kHz; j < 10 * kHz; ++j) s[2 * j] = s[2 * j + 1] = 0.0;
    ScriviWavFloat(p, 2, kHz, s);
    const Esito e = Pianifica(p);
    EXPECT_TRUE(e.sfuma);
    EXPECT_NEAR(e.inizio + e.durata, 5.0, 1e-9);
}

TEST(FinaleMorbido, RefusesWhatItCannotJudge) {
    CartellaTest dir;
    const std::string p = dir.file("mix.wav");
    auto esito = [&](const TFormatoWavProva& f, const std::vector<double>& s) {
        ScriviWavProva(p, f, s);
        return Pianifica(p);
    };
    TFormatoWavProva pcm16;
    pcm16.Frequenza = kHz;
    TFormatoWavProva pcm24 = pcm16;
    pcm24.Bit = 24;
    TFormatoWavProva quattro = pcm16;
    quattro.Canali = 4;
    TFormatoWavProva flt = pcm16;
    flt.Formato = 3;
    flt.Bit = 32;

    EXPECT_FALSE(esito(pcm16, TonoPoiSilenzio(3.0, 3.0)).sfuma);
    EXPECT_FALSE(esito(pcm24, TonoPoiSilenzio(5.0, 6.0)).sfuma);
    EXPECT_FALSE(esito(quattro, TonoPoiSilenzio(5.0, 6.0, 0.5, 4)).sfuma);
    // Loudest block about -63 dB.
    EXPECT_FALSE(esito(pcm16, TonoPoiSilenzio(5.0, 6.0, 0.001)).sfuma);
    std::vector<double> guasto = TonoPoiSilenzio(5.0, 6.0);
    // The array has 96000 values, so this is index 95993, the right channel four frames from the
    // end. One NaN in the silent tail is enough for a refusal.
    guasto[guasto.size() - 7] = std::numeric_limits<double>::quiet_NaN();
    const Esito e = esito(flt, guasto);
    EXPECT_FALSE(e.sfuma);
    EXPECT_EQ(e.inizio, 0.0);
    EXPECT_EQ(e.durata, 0.0);

    Bytes lungo = WavProva(pcm16, TonoPoiSilenzio(5.0, 6.0));
    // Lowest byte of the little-endian data size in a 44-byte header. With 16-bit samples the size
    // is 192000, whose low byte is 0, so the header now claims 255 bytes too many.
    lungo[40] = 0xFF;  // data declared past the end of the file
    ScriviFile(p, lungo);
    EXPECT_FALSE(Pianifica(p).sfuma);
    ScriviFile(p, {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
    EXPECT_FALSE(Pianifica(p).sfuma);
    EXPECT_FALSE(Pianifica(dir.file("assente.wav")).sfuma);
}

}  // namespace
