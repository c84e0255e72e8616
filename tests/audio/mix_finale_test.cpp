/*
 * Runs the final mix through the real ffmpeg on short synthetic stems, then meters the finished
 * masters again or compares their samples. Expected levels are worked out from a separate measure
 * of the stems, not from what the mixer reports. Switches and hooks go in, and the chain, stereo
 * filter and timing texts come out, through the global StatoAudioMixer, so a test sets its
 * switches before a mix and reads the texts before the next one replaces them. The fixture resets
 * that state around each test and gives it a folder with three stems to overwrite or leave out.
 * Other tests fail or cancel a run and check what stays on disk.
 */
#include "audio/mix_finale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "analysis/stato_proteggi_canto.h"
#include "audio/catena_loudness.h"
#include "audio/esegui_ffmpeg.h"
#include "audio/misure_loudness.h"
#include "audio/prepasso_dsp.h"
#include "audio/riferimento_mix.h"
#include "audio/stato_mixer.h"
#include "audio/wav.h"
#include "audio/wav_scrittura.h"
#include "support/file_temp.h"
#include "support/wav_builder.h"

namespace {

namespace fs = std::filesystem;

// Every master must land within this many LU (and dB of true peak) of where the chain
// puts it, as ffmpeg's own ebur128 meter reads the finished file.
constexpr double kTolleranza = 0.5;
// Stems are written at the rate the mix resamples to, so the resampler has nothing to change in
// them.
constexpr int kFrequenza = 48000;

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

// A stereo float stem: for each channel a sample function of the time in seconds.
void ScriviStem(const std::string& percorso, double secondi, const std::function<double(double)>& sinistro,
                const std::function<double(double)>& destro) {
    // The length is cut down to whole frames: 2.5 s gives 120000 frames, hence 240000 interleaved
    // samples.
    const int64_t frame = static_cast<int64_t>(secondi * kFrequenza);
    TScrittoreWavFloat w(percorso, 2, kFrequenza, frame);
    std::vector<float> campioni(static_cast<size_t>(frame) * 2);
    for (int64_t j = 0; j < frame; ++j) {
        const double t = static_cast<double>(j) / kFrequenza;
        campioni[static_cast<size_t>(2 * j)] = static_cast<float>(sinistro(t));
        campioni[static_cast<size_t>(2 * j + 1)] = static_cast<float>(destro(t));
    }
    w.Scrivi(campioni);
    w.Chiudi();
}

// The lambda copies its parameters, so the function returned stays valid after this call ends.
std::function<double(double)> Seno(double hz, double ampiezza) {
    return [=](double t) { return ampiezza * std::sin(2 * M_PI * hz * t); };
}

// Bursts of a fixed pseudo-random noise, four a second, like a dry drum part.
std::function<double(double)> Colpi(double ampiezza, uint32_t seme) {
    // The noise depends only on the sample's index and the seed, so the same arguments give the
    // same samples on every run, while two seeds give left and right channels that differ.
    return [=](double t) {
        const double fase = std::fmod(t, 0.25);
        // The product is taken before the xor, so the seed flips bits of an already scattered
        // index.
        uint32_t x = seme ^ static_cast<uint32_t>(t * kFrequenza) * 2654435761u;
        x ^= x >> 13;
        x *= 0x5bd1e995u;
        x ^= x >> 15;
        // The remainder runs from 0 to 20000, which maps to -1.0 up to 1.0.
        const double rumore = static_cast<double>(x % 20001) / 10000.0 - 1.0;
        // Each burst fades in a straight line over its first 80 ms and the other 170 ms are
        // silent: 0.04 s into a burst the noise is at half its amplitude.
        return fase < 0.08 ? ampiezza * rumore * (1.0 - fase / 0.08) : 0.0;
    };
}

// Integrated loudness and true peak, as read from the summary ebur128 prints when it ends.
struct TMisura {
    double I = 0;
    double Picco = 0;
};

// Plays the inputs through a filter graph into the null muxer and reads the meter's summary from
// ffmpeg's log. The log level is therefore left at its default: the "-loglevel error" of a quiet
// run would hide the summary. The checks are EXPECT because ASSERT cannot be used in a function
// that returns a value; an unreadable figure becomes 0.
TMisura Misura(const std::vector<std::string>& ingressi, const std::string& filtro) {
    std::vector<std::string> argomenti = {"-nostdin", "-nostats"};
    for (const std::string& i : ingressi) argomenti.insert(argomenti.end(), {"-i", FileFFmpeg(i)});
    argomenti.insert(argomenti.end(), {"-filter_complex", filtro, "-f", "null", "-"});
    std::string uscita;
    EXPECT_EQ(EseguiFFmpeg("/usr/bin/ffmpeg", argomenti, uscita), 0) << uscita;
    std::string i;
    std::string picco;
    EXPECT_TRUE(LeggiRiepilogoEbur128(uscita, i, picco)) << uscita;
    return {NumeroOppure(i, 0), NumeroOppure(picco, 0)};
}

// The graph must end in ebur128 with peak=true, or the summary has no true peak to read.
TMisura MisuraFile(const std::string& file) { return Misura({file}, "[0:a]ebur128=peak=true"); }

// The plain sum of the stems, as the mix makes it before its gain.
TMisura MisuraSomma(const std::vector<std::string>& stem) {
    // With normalize=0 amix adds the stems as they are instead of scaling them down by their
    // number, so the loudness is that of the bare sum.
    return Misura(stem, "amix=inputs=" + std::to_string(stem.size()) +
                            ":duration=longest:dropout_transition=0:normalize=0,aresample=48000,ebur128=peak=true");
}

std::vector<double> Campioni(const std::string& file) { return LeggiTuttiCampioni(file); }

// The divisor is at least 1, so an empty signal gives 0 instead of dividing by zero.
double Rms(const std::vector<double>& a) {
    double somma = 0;
    for (double v : a) somma += v * v;
    return std::sqrt(somma / static_cast<double>(std::max<size_t>(a.size(), 1)));
}

// The RMS of the difference over the common length, relative to the RMS of the first.
double Scarto(const std::vector<double>& a, const std::vector<double>& b) {
    // Masters may differ in length, so the tail of the longer one is left out of the difference.
    // The first signal is the yardstick and must not be silent. A result of 0.2 is a difference
    // about 14 dB below it, 0.01 one 40 dB below.
    const size_t n = std::min(a.size(), b.size());
    std::vector<double> d(n);
    for (size_t i = 0; i < n; ++i) d[i] = a[i] - b[i];
    return Rms(d) / Rms(a);
}

// Side over mid RMS of an interleaved stereo signal.
double LatiSuCentro(const std::vector<double>& c) {
    // Mid and side are left unhalved because the factor cancels in the ratio: a frame of 0.3 and
    // 0.1 gives 0.16 and 0.04, so the result is 0.5.
    double m = 0;
    double s = 0;
    for (size_t i = 0; i + 1 < c.size(); i += 2) {
        m += std::pow(c[i] + c[i + 1], 2);
        s += std::pow(c[i] - c[i + 1], 2);
    }
    return std::sqrt(s / m);
}

// The mixer's state and the singing protection's are global, so both are reset before and after
// each test; a switch left on would change the masters of the tests that follow.
class MixFinaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReimpostaStatoAudioMixer();
        AzzeraStatoProteggiCanto();
        ch1_ = dir_.file("Brano_ch1.wav");
        ch2_ = dir_.file("Brano_ch2.wav");
        ch10_ = dir_.file("Brano_ch10.wav");
        // Different tones left and right give this stem a side signal, while the next one is the
        // same in both channels and so sits wholly in the middle. The width test needs both.
        ScriviStem(ch1_, 2.5, Seno(220, 0.08), Seno(330, 0.05));
        ScriviStem(ch2_, 2.5, Seno(550, 0.03), Seno(550, 0.03));
        ScriviStem(ch10_, 2.5, Colpi(0.3, 1), Colpi(0.3, 2));
    }
    // Hooks and the cancel flag may still refer to locals of the test body, which have ended by
    // now, so the state must not be carried further.
    void TearDown() override {
        ReimpostaStatoAudioMixer();
        AzzeraStatoProteggiCanto();
    }

    // The stems are full paths, while the output is a bare name placed in the test's folder. Its
    // extension picks the format of the master.
    TParametriMix Parametri(const std::vector<std::string>& stem, const std::string& uscita) const {
        TParametriMix p;
        p.ElencoStem = stem;
        p.FileUscita = dir_.file(uscita);
        // 100 per cent adds no gain, so a master made with these values is expected at the chain's
        // own target.
        p.VolumePercento = 100;
        return p;
    }

    // Mixes and expects success and a folder left with only the stems and the outputs.
    void Mixa(const TParametriMix& p) {
        // Starts with a stale text so that the check below proves a successful mix empties the
        // message.
        std::string messaggio = "vecchio";
        // A failed ASSERT leaves only this helper; the test that called it carries on with its
        // next line.
        ASSERT_TRUE(EseguiMixingFFmpeg(p, messaggio)) << messaggio;
        EXPECT_EQ(messaggio, "");
        for (const auto& voce : fs::directory_iterator(dir_.percorso())) {
            const std::string nome = voce.path().filename().string();
            EXPECT_TRUE(nome.starts_with("Brano_ch") || nome.starts_with("out") || nome == "sala.wav") << nome;
        }
    }

    CartellaTest dir_;
    std::string ch1_;
    std::string ch2_;
    std::string ch10_;
};

TEST_F(MixFinaleTest, PlainMixLandsAtMinusSixteenWithTheSumsCrest) {
    const std::vector<std::string> stem = {ch1_, ch2_};
    // Measured before any gain. A plain gain moves loudness and peak by the same amount, so the
    // crest must survive: a sum at -23 LUFS peaking at -19 dB has to come out at -16 peaking at
    // -12.
    const TMisura somma = MisuraSomma(stem);
    for (const char* nome : {"out.WAV", "out.mp3"}) {
        Mixa(Parametri(stem, nome));
        const TMisura m = MisuraFile(dir_.file(nome));
        EXPECT_NEAR(m.I, -16.0, kTolleranza) << nome;
        EXPECT_NEAR(m.Picco, -16.0 + (somma.Picco - somma.I), kTolleranza) << nome;
    }
    // The texts describe the last run of the loop, the MP3 one, which is why an MP3 time is
    // expected in them. Searching backwards from position 0 can match only at the start, so this
    // is a "starts with" test.
    EXPECT_EQ(StatoAudioMixer.UltimaCorsa.MixerUltimaCatena.rfind("volume=", 0), 0u)
        << StatoAudioMixer.UltimaCorsa.MixerUltimaCatena;
    EXPECT_EQ(StatoAudioMixer.UltimaCorsa.MixerUltimiTempi.rfind("mix+effetti+misura ", 0), 0u);
    EXPECT_NE(StatoAudioMixer.UltimaCorsa.MixerUltimiTempi.find(" s, MP3 "), std::string::npos)
        << StatoAudioMixer.UltimaCorsa.MixerUltimiTempi;

    TWav wav(dir_.file("out.WAV"));  // capitals still mean a 16-bit PCM WAV
    EXPECT_EQ(wav.Formato(), 1);
    EXPECT_EQ(wav.BitCampione(), 16);
    EXPECT_EQ(wav.Frequenza(), 48000u);
    // An MP3 that opens with an ID3v2 tag has these three bytes first, where a WAV would have
    // RIFF.
    EXPECT_EQ(Leggi(dir_.file("out.mp3")).substr(0, 3), "ID3");
}

TEST_F(MixFinaleTest, OutputVolumeScalesTheMaster) {
    TParametriMix p = Parametri({ch1_, ch2_}, "out.wav");
    // Half volume is 20 * log10(0.5) = -6.02 dB, so the master is expected near -22.
    p.VolumePercento = 50;
    // The expected loudness has no term for the tone controls: boosting the bass and cutting the
    // treble must be made up for by the gain, not added to the result.
    p.Bassi = true;
    p.GuadagnoBassi = 6.0;
    p.Alti = true;
    p.GuadagnoAlti = -3.0;
    Mixa(p);
    EXPECT_NEAR(MisuraFile(p.FileUscita).I, -16.0 + 20 * std::log10(0.5), kTolleranza);
}

TEST_F(MixFinaleTest, EchoAndImpulseResponseAreMasteredAfterTheEffect) {
    const std::string ir = dir_.file("sala.wav");
    // Noise under an exponential decay makes a plausible room: at its end, 0.6 s, the factor is
    // exp(-4.8), about 0.008. The bursts are stored inside the lambda, so nothing here refers to a
    // temporary.
    ScriviStem(ir, 0.6, [r = Colpi(1.0, 7)](double t) { return r(t) * std::exp(-t * 8); },
               [r = Colpi(1.0, 8)](double t) { return r(t) * std::exp(-t * 8); });
    TParametriMix secco = Parametri({ch1_, ch10_}, "out_secco.wav");
    secco.Mastering = true;
    Mixa(secco);

    // Copied from the dry settings so that the effect is the one thing, besides the file name,
    // that differs between the masters.
    TParametriMix eco = secco;
    eco.FileUscita = dir_.file("out_eco.wav");
    eco.EcoAlgoritmico = true;
    Mixa(eco);
    TParametriMix riverbero = secco;
    riverbero.FileUscita = dir_.file("out_ir.mp3");
    riverbero.UsaIR = true;
    riverbero.NomeIR = ir;
    Mixa(riverbero);
    for (const std::string& f : {eco.FileUscita, riverbero.FileUscita}) {
        const TMisura m = MisuraFile(f);
        EXPECT_NEAR(m.I, -16.0, kTolleranza) << f;
        // 20 * log10(0.891) is about -1 dB, so with the tolerance a peak must stay under -0.5 dB.
        EXPECT_LT(m.Picco, -1.0 + kTolleranza) << f;  // the 0.891 limiters hold the peaks
    }
    // Each effect really changed the sound.
    EXPECT_GT(Scarto(Campioni(secco.FileUscita), Campioni(eco.FileUscita)), 0.2);
}

TEST_F(MixFinaleTest, EachShippedRoomChangesTheMixInItsOwnWay) {
    TParametriMix secco = Parametri({ch1_, ch10_}, "out_secco.wav");
    secco.Mastering = true;
    Mixa(secco);
    const std::vector<double> asciutto = Campioni(secco.FileUscita);
    std::vector<std::vector<double>> stanze;
    for (const char* nome : {"studio.wav", "ruby room.wav", "hall.wav"}) {
        SCOPED_TRACE(nome);
        // Stops the whole test if a room is not found, so the indexes into the list of rooms below
        // are reached only with all three in it.
        ASSERT_NE(TrovaIR(nome), "") << "found by its name in the resources";
        TParametriMix p = secco;
        p.FileUscita = dir_.file(std::string("out_") + nome);
        p.UsaIR = true;
        // A bare name here, where the tests with a response of their own give a full path; the mix
        // has to accept both.
        p.NomeIR = nome;
        Mixa(p);
        stanze.push_back(Campioni(p.FileUscita));
        EXPECT_GT(Scarto(asciutto, stanze.back()), 0.2);
    }
    // The rooms are stored in loop order, so 0 is the studio and 2 the hall. Differing from the
    // dry mix is not enough: the same room used for every name would pass that check.
    EXPECT_GT(Scarto(stanze[0], stanze[2]), 0.2) << "the studio and the hall sound alike";
}

TEST_F(MixFinaleTest, DryDrumsStayOutOfTheEchoAndTheReverb) {
    // With a silent melodic stem only the drums sound: kept dry, the master is the plain
    // master of the drums.
    const std::string muto = dir_.file("Brano_ch1.wav");
    // Overwrites the fixture's ch1. With this stem silent, whatever an effect adds to the master
    // can only have come from the drums.
    ScriviStem(muto, 2.5, [](double) { return 0.0; }, [](double) { return 0.0; });
    const std::string ir = dir_.file("sala.wav");
    ScriviStem(ir, 0.5, Colpi(1.0, 3), Colpi(1.0, 4));
    TParametriMix secco = Parametri({muto, ch10_}, "out_secco.wav");
    Mixa(secco);
    const std::vector<double> riferimento = Campioni(secco.FileUscita);

    StatoProteggiCanto().BatteriaSenzaRiverbero = true;
    TParametriMix eco = secco;
    eco.FileUscita = dir_.file("out_eco.wav");
    eco.EcoAlgoritmico = true;
    Mixa(eco);
    TParametriMix riverbero = secco;
    riverbero.FileUscita = dir_.file("out_ir.wav");
    riverbero.UsaIR = true;
    riverbero.NomeIR = ir;
    Mixa(riverbero);
    // At most 1% of the dry master's RMS may differ, far below the 20% by which an effect on
    // sounding stems is recognised elsewhere.
    EXPECT_LT(Scarto(riferimento, Campioni(eco.FileUscita)), 0.01);
    EXPECT_LT(Scarto(riferimento, Campioni(riverbero.FileUscita)), 0.01);

    // The same settings with the switch off must differ; otherwise the match above could come from
    // an echo that does nothing at all.
    StatoProteggiCanto().BatteriaSenzaRiverbero = false;  // now the drums are echoed
    Mixa(eco);
    EXPECT_GT(Scarto(riferimento, Campioni(eco.FileUscita)), 0.1);
}

TEST_F(MixFinaleTest, CompensatedWidthWidensAndKeepsTheLoudness) {
    const std::vector<std::string> stem = {ch1_, ch2_};
    Mixa(Parametri(stem, "out_stretto.wav"));
    TParametriMix largo = Parametri(stem, "out_largo.wav");
    largo.Allarga = true;
    largo.Larghezza = 1.8;
    Mixa(largo);
    // The width is written into the filter with four decimals, and an equaliser follows it in the
    // same text.
    EXPECT_EQ(StatoAudioMixer.UltimaCorsa.MixerUltimoStereo.rfind("extrastereo=m=1.8000:c=disabled,firequalizer=", 0),
              0u);
    EXPECT_NE(StatoAudioMixer.UltimaCorsa.MixerUltimiTempi.find(", stereo compensato"), std::string::npos);
    EXPECT_NEAR(MisuraFile(largo.FileUscita).I, -16.0, kTolleranza);
    // By itself extrastereo multiplies the sides by 1.8 and leaves the middle alone. The bar is
    // lower, at 1.3, because the filter does not stand alone in the chain.
    EXPECT_GT(LatiSuCentro(Campioni(largo.FileUscita)), 1.3 * LatiSuCentro(Campioni(dir_.file("out_stretto.wav"))));

    largo.Larghezza = 1.000001;  // within the threshold: no stereo step
    Mixa(largo);
    // The run before filled this text, so finding it empty also shows that a mix without the step
    // clears it.
    EXPECT_EQ(StatoAudioMixer.UltimaCorsa.MixerUltimoStereo, "");
}

TEST_F(MixFinaleTest, GuideSongIsMasteredWithTheAccompanimentsGain) {
    // The two stems replace the fixture's ch1 and ch2 under the same names, because the guide is
    // recognised by the channel number in the file name.
    const std::string guida = dir_.file("Brano_ch1.wav");
    ScriviStem(guida, 2.5, Seno(300, 0.04), Seno(300, 0.04));
    const std::string accompagnamento = dir_.file("Brano_ch2.wav");
    ScriviStem(accompagnamento, 2.5, Seno(440, 0.02), Seno(440, 0.02));
    const TMisura tutto = MisuraSomma({guida, accompagnamento});
    const TMisura solo = MisuraSomma({accompagnamento});
    // Counted from zero: 0 is the stem ending in _ch1, which the timing text below calls "guida
    // ch1".
    StatoAudioMixer.Interruttori.MixerGuidaRiferimento = 0;
    int chiamate = 0;
    StatoAudioMixer.Agganci.MixerAvanzamento = [&](int32_t) { ++chiamate; };
    TParametriMix p = Parametri({guida, accompagnamento}, "out.wav");
    Mixa(p);
    // The gain is what brings the accompaniment alone to -16, and it is then applied to the whole
    // song. With the accompaniment at -34 and everything at -28 the gain is 18 dB and the master
    // lands at -10, louder than -16 on purpose.
    EXPECT_NEAR(MisuraFile(p.FileUscita).I, tutto.I + (-16.0 - solo.I), kTolleranza);
    EXPECT_EQ(chiamate, 2);  // 55 and 70 of the real mix; the accompaniment's run reports none
    const std::string& tempi = StatoAudioMixer.UltimaCorsa.MixerUltimiTempi;
    EXPECT_TRUE(tempi.ends_with(", riferimento accompagnamento (guida ch1)")) << tempi;
    EXPECT_FALSE(fs::exists(dir_.file("out_riferimento_mix.wav")));
}

// A mix's chain comes from its loudness and the loudest channel's true peak, metered beside
// the mixer channel by channel for stereo stems: the accompaniment's chain, the real mix's and
// the widened mix's are the ones a single meter's figures give, whichever channel peaks, and
// with one channel silent.
TEST_F(MixFinaleTest, TheChainsAreTheOneMetersWhicheverChannelPeaks) {
    const auto zero = [](double) { return 0.0; };
    // Single-sample clicks: the peak without the loudness, so that only the right channel's
    // peak gives the right chain.
    const auto clic = [](double t) { return std::fmod(t, 0.5) < 1.0 / kFrequenza ? 0.9 : 0.0; };
    struct Caso {
        const char* nome;
        std::function<double(double)> sinistro, destro;
    };
    // Only ch1 changes between the cases. A peak taken from the wrong channel, or upset by the
    // silent one, would give another chain.
    const Caso casi[] = {{"left peaks", clic, Seno(220, 0.05)},
                         {"right peaks", Seno(220, 0.05), clic},
                         {"right silent", Seno(220, 0.05), zero}};
    // The chain of the stems' sum through the filter given, from one meter's figures.
    const auto catenaUnMetro = [&](const std::string& filtro) {
        // The filter is pasted straight before the meter, so it must be empty or end in a comma.
        // Both stems are read when this is called, so ch1 has to be written first.
        std::vector<std::string> argomenti = {"-nostdin", "-nostats", "-i", FileFFmpeg(ch1_), "-i", FileFFmpeg(ch2_),
                                              "-filter_complex",
                                              "amix=inputs=2:duration=longest:dropout_transition=0:normalize=0,"
                                              "aresample=48000," + filtro + "ebur128=peak=true",
                                              "-f", "null", "-"};
        std::string uscita, i, picco;
        EXPECT_EQ(EseguiFFmpeg("/usr/bin/ffmpeg", argomenti, uscita), 0) << uscita;
        EXPECT_TRUE(LeggiRiepilogoEbur128(uscita, i, picco)) << uscita;
        return CatenaGuadagno(i, picco);
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        ScriviStem(ch1_, 2.5, caso.sinistro, caso.destro);
        const std::string atteso = catenaUnMetro("");
        TRiferimentoMix riferimento;
        TParametriMix p = Parametri({ch1_, ch2_}, "out_riferimento.wav");
        // With this pointer set the run works out the chain and stores it there, as it does for
        // the accompaniment of a guide song.
        p.SoloCatena = &riferimento;
        std::string messaggio;
        ASSERT_TRUE(CostruisciEseguiMix(p, messaggio, "")) << messaggio;
        // Compared as text, so even a difference in the last digit of the gain fails.
        EXPECT_EQ(riferimento.Catena, atteso);

        ASSERT_TRUE(CostruisciEseguiMix(Parametri({ch1_, ch2_}, "out.wav"), messaggio, "")) << messaggio;
        EXPECT_EQ(StatoAudioMixer.UltimaCorsa.MixerUltimaCatena, atteso);
        TParametriMix largo = Parametri({ch1_, ch2_}, "out_largo.wav");
        largo.Allarga = true;
        largo.Larghezza = 1.8;
        ASSERT_TRUE(CostruisciEseguiMix(largo, messaggio, "")) << messaggio;
        // An empty filter would leave a lone comma in the reference graph below, which ffmpeg
        // cannot parse, so the test stops here instead.
        ASSERT_FALSE(StatoAudioMixer.UltimaCorsa.MixerUltimoStereo.empty());
        // The reference meter gets the very stereo filter the run reports, so it hears the widened
        // sum and not the plain one.
        EXPECT_EQ(StatoAudioMixer.UltimaCorsa.MixerUltimaCatena,
                  catenaUnMetro(StatoAudioMixer.UltimaCorsa.MixerUltimoStereo + ","));
    }
}

// A mix of one file alone (engine 0's balanced sum) is measured as one meter measures it too.
TEST_F(MixFinaleTest, AOneFileMixHasTheOneMetersChain) {
    // Much louder than the fixture's ch1.
    ScriviStem(ch1_, 2.5, Seno(220, 0.3), Seno(330, 0.2));
    std::string uscita, i, picco;
    ASSERT_EQ(EseguiFFmpeg("/usr/bin/ffmpeg",
                           {"-nostdin", "-nostats", "-i", FileFFmpeg(ch1_), "-af",
                            "amix=inputs=1:duration=longest:dropout_transition=0:normalize=0,aresample=48000,"
                            "ebur128=peak=true",
                            "-f", "null", "-"},
                           uscita),
              0)
        << uscita;
    ASSERT_TRUE(LeggiRiepilogoEbur128(uscita, i, picco)) << uscita;
    std::string messaggio;
    // Called directly and not through Mixa, whose check of the folder accepts outputs only when
    // their name starts with "out".
    ASSERT_TRUE(CostruisciEseguiMix(Parametri({ch1_}, "uno.wav"), messaggio, "")) << messaggio;
    EXPECT_EQ(StatoAudioMixer.UltimaCorsa.MixerUltimaCatena, CatenaGuadagno(i, picco));
    EXPECT_NEAR(MisuraFile(dir_.file("uno.wav")).I, -16.0, kTolleranza);
}

// The guide-less render that only the accompaniment reads is a pipe, fed only once the real
// mix has begun writing its first pass: run one after the other, each would wait for the
// other until the feeder gives up.
TEST_F(MixFinaleTest, TheAccompanimentIsMeasuredWhileTheMixMakesItsFirstPass) {
    ::signal(SIGPIPE, SIG_IGN);
    // An ordinary file holding what the pipe will deliver. The reference loudness is read from it
    // because the bytes of a pipe can be taken only once.
    const std::string fonte = dir_.file("Brano_fonte.wav");
    ScriviStem(fonte, 2.5, Seno(440, 0.02), Seno(440, 0.02));
    const std::string tubo = dir_.file("Brano_ch1_senza_guida.wav");
    ASSERT_EQ(::mkfifo(tubo.c_str(), 0600), 0);
    // In the accompaniment the reference file takes the place of the main one, so the real mix
    // reads ch1 and only the accompaniment's run reads the pipe.
    StatoAudioMixer.Interruttori.MixerWavPrincipale = ch1_;
    StatoAudioMixer.Interruttori.MixerWavRiferimento = tubo;
    const TMisura tutto = MisuraSomma({ch1_, ch2_});
    const TMisura accompagnamento = MisuraSomma({fonte, ch2_});
    const TParametriMix p = Parametri({ch1_, ch2_}, "out.wav");

    std::atomic<bool> primaPassataIniziata{false};
    // Plays the part of the renderer: it holds the data back until the mix's first-pass file
    // exists, then feeds the pipe. Both waits have a deadline, so a mix that runs its steps in
    // sequence ends in a failed check and not in a hang.
    std::thread alimentatore([&] {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(dir_.file("out_mixtmp.wav")) && std::chrono::steady_clock::now() < limite) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Still false if the wait ran out, which is how the test tells a mix running beside the
        // accompaniment from one waiting for it.
        primaPassataIniziata = fs::exists(dir_.file("out_mixtmp.wav"));
        int fd = -1;
        while (fd < 0 && std::chrono::steady_clock::now() < limite + std::chrono::seconds(30)) {
            // Opening for writing without blocking fails while nobody reads, so the loop can give
            // up at its deadline; a blocking open could wait for ever and the join below with it.
            fd = ::open(tubo.c_str(), O_WRONLY | O_NONBLOCK);  // fails until ffmpeg reads the pipe
            if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, 0);
        // The pipe is blocking again from here on, so a write waits for the reader to make room
        // instead of failing when the pipe is full.
        const std::string byte = Leggi(fonte);
        for (size_t scritti = 0; scritti < byte.size();) {
            const ssize_t n = ::write(fd, byte.data() + scritti, byte.size() - scritti);
            // A write may take only part of the data, hence the loop. If the reader has gone it
            // returns -1, because SIGPIPE is ignored; by default the signal would end the test
            // program.
            if (n <= 0) break;
            scritti += static_cast<size_t>(n);
        }
        ::close(fd);
    });
    std::string messaggio;
    const bool riuscito = EseguiMixingFFmpeg(p, messaggio);
    // Joined before any ASSERT can return: destroying a thread that is still joinable terminates
    // the program.
    alimentatore.join();
    ASSERT_TRUE(riuscito) << messaggio;
    EXPECT_TRUE(primaPassataIniziata);
    EXPECT_NEAR(MisuraFile(p.FileUscita).I, tutto.I + (-16.0 - accompagnamento.I), kTolleranza);
    // The mix takes over the guide-less render: it deletes the file and clears the setting, so a
    // second mix needs both set again.
    EXPECT_FALSE(fs::exists(tubo));
    EXPECT_EQ(StatoAudioMixer.Interruttori.MixerWavRiferimento, "");
}

// Whichever of the two runs fails, nothing is written and nothing is left; when the
// accompaniment failed, its reason is the one given, as when it ran before the mix.
TEST_F(MixFinaleTest, AFailedAccompanimentSpeaksFirst) {
    struct Caso {
        const char* nome;
        bool manca_mix;
        bool manca_accompagnamento;
        std::string inizio;
    };
    // The accompaniment's failure carries the same text behind a prefix, so the start of the
    // message tells which run is speaking.
    const std::string critico = "FFmpeg Errore critico nel mixaggio (Exit Code: 1)\n";
    const std::vector<Caso> casi = {
        {"the accompaniment", false, true, "Calibrazione accompagnamento: " + critico},
        {"the mix", true, false, critico},
        {"both", true, true, "Calibrazione accompagnamento: " + critico},
    };
    const std::string uscita = dir_.file("out.mp3");
    for (const Caso& caso : casi) {
        // The temporary stream closes at the end of the statement, so yesterday's master is on
        // disk before the mix starts.
        std::ofstream(uscita, std::ios::binary) << "il master di ieri";
        const std::string senzaGuida = dir_.file("Brano_senza_guida.wav");
        if (!caso.manca_accompagnamento) ScriviStem(senzaGuida, 1.0, Seno(440, 0.02), Seno(440, 0.02));
        // This path is both the first stem and the main file that the accompaniment swaps out, so
        // when it is missing only the real mix fails.
        const std::string principale = caso.manca_mix ? dir_.file("Brano_ch1_manca.wav") : ch1_;
        StatoAudioMixer.Interruttori.MixerWavPrincipale = principale;
        // Set again for each case, since a run clears it.
        StatoAudioMixer.Interruttori.MixerWavRiferimento = senzaGuida;
        std::string messaggio;
        EXPECT_FALSE(EseguiMixingFFmpeg(Parametri({principale, ch2_}, "out.mp3"), messaggio)) << caso.nome;
        EXPECT_EQ(messaggio.rfind(caso.inizio, 0), 0U) << caso.nome << ": " << messaggio;
        EXPECT_EQ(Leggi(uscita), "il master di ieri") << caso.nome;
        // The guide-less render is on the list too: it has to go even when the mix fails.
        for (const char* resto : {"out_mixtmp.wav", "out_riferimento_mix_mixtmp.wav", "out.mp3.zor-part",
                                  "Brano_senza_guida.wav"}) {
            EXPECT_FALSE(fs::exists(dir_.file(resto))) << caso.nome << ": " << resto;
        }
    }
}

TEST_F(MixFinaleTest, AccompanimentListLeavesOutOnlyTheGuideStem) {
    // Index 3 means _ch4. The match ignores case and takes the whole number, so _ch14 stays in.
    StatoAudioMixer.Interruttori.MixerGuidaRiferimento = 3;
    EXPECT_EQ(StemAccompagnamento({"/a/x_ch4.wav", "/a/x_ch14.wav", "/a/X_CH4.WAV"}),
              std::vector<std::string>{"/a/x_ch14.wav"});
    // When the guide's stem is not in the list the answer is an empty list, not the list
    // unchanged.
    EXPECT_EQ(StemAccompagnamento({"/a/x_ch5.wav"}), std::vector<std::string>{});
    // -1 means no guide by channel. The main file is then replaced by the reference where it
    // stands, and the order of the stems is kept.
    StatoAudioMixer.Interruttori.MixerGuidaRiferimento = -1;
    StatoAudioMixer.Interruttori.MixerWavPrincipale = "/a/tutto.wav";
    StatoAudioMixer.Interruttori.MixerWavRiferimento = "/tmp/senza_guida.wav";
    EXPECT_EQ(StemAccompagnamento({"/a/tutto.wav", "/a/corde.wav"}),
              (std::vector<std::string>{"/tmp/senza_guida.wav", "/a/corde.wav"}));
}

TEST_F(MixFinaleTest, ACancelledEncodeLeavesTheEarlierOutputAlone) {
    const std::string uscita = dir_.file("out.mp3");
    std::ofstream(uscita, std::ios::binary) << "il master di ieri";
    std::atomic<bool> annulla{false};
    // The mixer is given a pointer to this local, so the flag has to outlive the mixes below.
    StatoAudioMixer.Agganci.MixerAnnullaFlag = &annulla;
    StatoAudioMixer.Agganci.MixerAvanzamento = [&](int32_t percento) {
        if (percento == 70) annulla = true;  // Stop pressed as the encode starts
    };
    std::string messaggio;
    EXPECT_FALSE(EseguiMixingFFmpeg(Parametri({ch1_, ch2_}, "out.mp3"), messaggio));
    EXPECT_EQ(messaggio, "Interrotto dall'utente.");
    EXPECT_EQ(Leggi(uscita), "il master di ieri");
    EXPECT_FALSE(fs::exists(uscita + ".zor-part"));
    EXPECT_FALSE(fs::exists(dir_.file("out_mixtmp.wav")));
    // The hook is dropped when the mix ends, even a cancelled one, so every part below installs
    // its own.
    EXPECT_FALSE(StatoAudioMixer.Agganci.MixerAvanzamento);

    // A cancel during the glue compressor's measure is reported as the user's too.
    annulla = false;
    StatoAudioMixer.Interruttori.MixUsaColla = true;
    StatoAudioMixer.Agganci.MixerAvanzamento = [&](int32_t percento) {
        if (percento == 55) annulla = true;
    };
    EXPECT_FALSE(EseguiMixingFFmpeg(Parametri({ch1_, ch2_}, "out.mp3"), messaggio));
    EXPECT_EQ(messaggio, "Interrotto dall'utente.");
    EXPECT_EQ(Leggi(uscita), "il master di ieri");

    // And so is one while the accompaniment of a guide song is still being measured.
    annulla = false;
    // Without the compressor's measure, the same 55% falls while the accompaniment, ch2 and ch10,
    // is still being metered.
    StatoAudioMixer.Interruttori.MixUsaColla = false;
    StatoAudioMixer.Interruttori.MixerGuidaRiferimento = 0;
    StatoAudioMixer.Agganci.MixerAvanzamento = [&](int32_t percento) {
        if (percento == 55) annulla = true;
    };
    EXPECT_FALSE(EseguiMixingFFmpeg(Parametri({ch1_, ch2_, ch10_}, "out.mp3"), messaggio));
    EXPECT_EQ(messaggio, "Interrotto dall'utente.");
    EXPECT_EQ(Leggi(uscita), "il master di ieri");
    for (const char* resto : {"out_mixtmp.wav", "out_riferimento_mix_mixtmp.wav", "out.mp3.zor-part"}) {
        EXPECT_FALSE(fs::exists(dir_.file(resto))) << resto;
    }
}

// What a mix leaves behind reaches the shared state however the mix ends: a mix stopped at the
// encode still leaves the chain and the times it got to, and clears the stereo filter of the
// run before it; a chain-only run leaves none of it and keeps the progress hook.
TEST_F(MixFinaleTest, TheLastRunsResultsAreLeftHoweverTheMixEnds) {
    // Marker texts in the order chain, stereo filter, times, so that a field the run leaves alone
    // can be told from one it writes or clears.
    StatoAudioMixer.UltimaCorsa = {"catena di ieri", "stereo di ieri", "tempi di ieri"};
    std::atomic<bool> annulla{false};
    StatoAudioMixer.Agganci.MixerAnnullaFlag = &annulla;
    StatoAudioMixer.Agganci.MixerAvanzamento = [&](int32_t percento) {
        if (percento == 70) annulla = true;
    };
    std::string messaggio;
    EXPECT_FALSE(CostruisciEseguiMix(Parametri({ch1_, ch2_}, "out.mp3"), messaggio, ""));
    EXPECT_EQ(messaggio, "Interrotto dall'utente.");
    // A reference and not a copy, so it also shows the values assigned further down.
    const TUltimaCorsaMixer& ultima = StatoAudioMixer.UltimaCorsa;
    EXPECT_EQ(ultima.MixerUltimaCatena.rfind("volume=", 0), 0u) << ultima.MixerUltimaCatena;
    EXPECT_EQ(ultima.MixerUltimoStereo, "");
    EXPECT_EQ(ultima.MixerUltimiTempi.rfind("mix+effetti+misura ", 0), 0u) << ultima.MixerUltimiTempi;
    EXPECT_FALSE(StatoAudioMixer.Agganci.MixerAvanzamento);

    annulla = false;
    StatoAudioMixer.UltimaCorsa = {"catena di ieri", "stereo di ieri", "tempi di ieri"};
    int32_t chiamate = 0;
    StatoAudioMixer.Agganci.MixerAvanzamento = [&](int32_t) { ++chiamate; };
    TRiferimentoMix riferimento;
    TParametriMix soloCatena = Parametri({ch1_, ch2_}, "out_riferimento.wav");
    soloCatena.SoloCatena = &riferimento;
    ASSERT_TRUE(CostruisciEseguiMix(soloCatena, messaggio, "")) << messaggio;
    EXPECT_EQ(riferimento.Catena.rfind("volume=", 0), 0u) << riferimento.Catena;
    EXPECT_EQ(ultima.MixerUltimaCatena, "catena di ieri");
    EXPECT_EQ(ultima.MixerUltimoStereo, "stereo di ieri");
    EXPECT_EQ(ultima.MixerUltimiTempi, "tempi di ieri");
    // A chain-only run is a side job of a real mix, so it must neither use up the hook nor report
    // progress through it.
    EXPECT_TRUE(StatoAudioMixer.Agganci.MixerAvanzamento);
    EXPECT_EQ(chiamate, 0);
}

TEST_F(MixFinaleTest, GlueCompressorPassMeasuresAgain) {
    StatoAudioMixer.Interruttori.MixUsaColla = true;
    TParametriMix p = Parametri({ch1_, ch10_}, "out.wav");
    p.Mastering = true;
    Mixa(p);
    const std::string& catena = StatoAudioMixer.UltimaCorsa.MixerUltimaCatena;
    // The leading comma and the trailing "volume=" pin the compressor between two gains: the first
    // brings the sum to a known level for the threshold, about -24 dB, and the second makes up the
    // loudness the compression changed, which is why a second measure is expected.
    EXPECT_NE(catena.find(",acompressor=threshold=0.063:ratio=3:attack=20:release=200:knee=4:makeup=1,volume="),
              std::string::npos)
        << catena;
    EXPECT_NE(StatoAudioMixer.UltimaCorsa.MixerUltimiTempi.find(", misura colla/stile "), std::string::npos);
    const TMisura m = MisuraFile(p.FileUscita);
    EXPECT_NEAR(m.I, -16.0, kTolleranza);
    EXPECT_LT(m.Picco, -1.0 + kTolleranza);
}

TEST_F(MixFinaleTest, StyleProfileIsMeasuredCorrectedAndMastered) {
    TInterruttoriMixer& s = StatoAudioMixer.Interruttori;
    s.MixStileProfilo = true;
    s.MixStileForza = 1.0;
    // With minimum and maximum equal the allowed range is a single point, so practically any band
    // is off target and a correction must appear.
    s.MixStileBandeMin.fill(-12.0);  // every band pulled toward -12 dB under the whole mix
    s.MixStileBandeMax.fill(-12.0);
    s.MixStileLatiMin = 0.0;  // and the sides up to the level of the middle
    s.MixStileLatiMax = 0.0;
    s.MixStileEq = "volume=0.1";  // a style EQ is not used while the profile corrects
    TParametriMix p = Parametri({ch1_, ch2_, ch10_}, "out.wav");
    Mixa(p);
    const std::string& catena = StatoAudioMixer.UltimaCorsa.MixerUltimaCatena;
    // The start of the chain proves two things: the profile's equaliser comes first, and the style
    // EQ set above, which would begin with "volume=0.1", was left out.
    EXPECT_EQ(catena.rfind("bass=g=", 0), 0u) << catena;
    EXPECT_NE(catena.find(",extrastereo=m="), std::string::npos) << catena;
    // The limiter has to close the chain, since a gain or filter after it could push the peaks
    // over its ceiling again.
    EXPECT_TRUE(catena.ends_with(",alimiter=limit=0.891:level=disabled:attack=1:release=60:asc=0")) << catena;
    EXPECT_NE(StatoAudioMixer.UltimaCorsa.MixerUltimiTempi.find(", misura colla/stile "), std::string::npos);
    EXPECT_NE(StatoAudioMixer.UltimaCorsa.MixerUltimiTempi.find(", profilo stile: scarto max "), std::string::npos)
        << StatoAudioMixer.UltimaCorsa.MixerUltimiTempi;
    EXPECT_NEAR(MisuraFile(p.FileUscita).I, -16.0, kTolleranza);
}

TEST_F(MixFinaleTest, TubePrePassMixesTheColouredFileWithADrumFreeSend) {
    // Dry drums together with an echo mean that the coloured sum alone will not do: the echo needs
    // a signal without the drums.
    StatoProteggiCanto().BatteriaSenzaRiverbero = true;
    TParametriMix piano = Parametri({ch1_, ch2_, ch10_}, "out_piano.wav");
    piano.EcoAlgoritmico = true;
    // Made before the tube switch is set, because the switch is global and would colour this
    // reference too.
    Mixa(piano);
    StatoAudioMixer.Interruttori.MixUsaValvola = true;
    TParametriMix p = piano;
    p.FileUscita = dir_.file("out.wav");
    Mixa(p);  // the pre-mix, the coloured copy and the send are gone again
    EXPECT_NEAR(MisuraFile(p.FileUscita).I, -16.0, kTolleranza);
    const double scarto = Scarto(Campioni(piano.FileUscita), Campioni(p.FileUscita));
    // The echo is the same in both masters, so the difference is the colouring, a subtle one: 1%
    // is enough to show it.
    EXPECT_GT(scarto, 0.01);
}

// A single float stereo stem at 48 kHz is coloured as it is, without the pre-mix (a folder in
// its place changes nothing); the master is the one the pre-mix of the stem and a silent
// stem gives, and it is coloured.
TEST_F(MixFinaleTest, TubePrePassColoursASingleFloatStemAsItIs) {
    const auto zero = [](double) { return 0.0; };
    const std::string muto = dir_.file("Brano_ch3.wav");
    ScriviStem(muto, 2.5, zero, zero);
    TParametriMix piano = Parametri({ch10_}, "out_piano.wav");
    Mixa(piano);
    StatoAudioMixer.Interruttori.MixUsaValvola = true;
    TParametriMix solo = Parametri({ch10_}, "out_solo.wav");
    // A folder that is not empty, standing where the pre-mix would be written, makes any attempt
    // to write that file fail, so a successful mix shows the step was skipped.
    fs::create_directories(dir_.file("out_solo_dsppre.wav/occupato"));
    Mixa(solo);
    fs::remove_all(dir_.file("out_solo_dsppre.wav"));
    // The silent stem adds nothing to the sum but makes two inputs, which forces the way through
    // the pre-mix.
    TParametriMix somma = Parametri({ch10_, muto}, "out_somma.wav");
    Mixa(somma);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole audio files.
    EXPECT_TRUE(Leggi(solo.FileUscita) == Leggi(somma.FileUscita)) << "the masters differ";
    EXPECT_GT(Scarto(Campioni(piano.FileUscita), Campioni(solo.FileUscita)), 0.01);
}

TEST_F(MixFinaleTest, FailuresAndTheirTexts) {
    std::string messaggio;
    // No stems is refused with a message of its own, without an exit code in it, unlike the
    // missing file below, which ffmpeg itself reports.
    EXPECT_FALSE(EseguiMixingFFmpeg(Parametri({}, "out.mp3"), messaggio));
    EXPECT_EQ(messaggio, "Nessun file WAV da mixare.");

    EXPECT_FALSE(EseguiMixingFFmpeg(Parametri({dir_.file("manca_ch1.wav")}, "out.mp3"), messaggio));
    EXPECT_EQ(messaggio.rfind("FFmpeg Errore critico nel mixaggio (Exit Code: 1)\n", 0), 0u) << messaggio;

    EXPECT_FALSE(fs::exists(dir_.file("out.mp3")));
}

}  // namespace
