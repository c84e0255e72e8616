/*
 * Compares the ffmpeg filter graphs built for a mix, character by character, with texts written
 * out here, then runs those graphs in ffmpeg to show that it accepts them. CasiCatena is the
 * shared table: one test checks that CatenaMix produces each expected text, another feeds the same
 * texts through GrafoMixMisura and the profile outputs into ffmpeg. The two belong together, since
 * a wrong text copied into both code and table would pass the first and can fail only in the
 * second. Filter order, labels and number of decimals are all part of what is compared.
 */
#include "audio/filtri_mix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/esegui_ffmpeg.h"
#include "audio/prepasso_dsp.h"
#include "audio/wav_scrittura.h"
#include "support/file_temp.h"

namespace {

const std::string kAmix = "amix=inputs=";
const std::string kCoda = ":duration=longest:dropout_transition=0:normalize=0,aresample=48000";
const std::string kLim = "alimiter=limit=0.97:level=disabled:attack=50:release=300:asc=0";
// Starts in the middle of an input label and ends before a number: each case puts "[" and the
// input index in front and the wet volume behind. The fade starts at 0.78 and lasts 0.42 seconds,
// so it reaches silence at 1.20, just where the response is trimmed.
const std::string kIR =
    ":a]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo,atrim=end=1.2,afade=t=out:st=0.78:d=0.42[ir_p];"
    "[torev]highpass=f=250[torevhp];[torevhp][ir_p]afir=gtype=gn[wet];[wet]volume=";
// The echo spelled out branch by branch, so that it can be fed from a signal other than the mix.
// Its gains match aecho=0.8:0.9 with decays 0.4 and 0.3: 0.8 × 0.9 = 0.72 for the dry part, 0.4 ×
// 0.9 = 0.36 and 0.3 × 0.9 = 0.27 for the two delays.
const std::string kEcoAsciutto =
    ",asplit=2[delay1][delay2];[delay1]adelay=80|80,volume=0.36[e1];[delay2]adelay=150|150,volume=0.27[e2];"
    "[echoMain]volume=0.72[echoDry];[echoDry][e1][e2]amix=inputs=3:normalize=0:duration=longest:dropout_transition=0";

// The name appears only in failure messages; the expected text is also the graph that ffmpeg is
// made to run further down.
struct CasoCatena {
    const char* nome;
    TSchemaMix schema;
    std::string attesa;
};

// The last three arguments are input indexes counted from 0, so -1 stands for "not there".
TSchemaMix Schema(int32_t n, int32_t k = -1, int32_t d = -1, int32_t r = -1) {
    TSchemaMix s;
    s.N = n;
    s.K = k;
    s.D = d;
    s.R = r;
    return s;
}

// Takes the scheme by value and returns the changed copy, so calls can be nested inside the table
// without touching one another.
TSchemaMix Con(TSchemaMix s, bool eco, bool asciutta, bool mastering, double larghezza) {
    s.Eco = eco;
    s.BatteriaSenzaRiverbero = asciutta;
    s.Mastering = mastering;
    s.Larghezza = larghezza;
    return s;
}

TSchemaMix Toni() {
    TSchemaMix s = Con(Schema(3), false, false, true, 1.5);
    s.Bassi = true;
    s.GuadagnoBassi = 5.0;
    s.Alti = true;
    // 4.125 is exact in binary, so writing it with two decimals is a tie that goes to the even
    // digit: the table expects 4.12, not 4.13.
    s.GuadagnoAlti = 4.125;
    s.StileEq = "equalizer=f=300:t=q:w=1:g=-2";
    s.Presenza = true;
    return s;
}

TSchemaMix RiverberoStile(TSchemaMix s, double riverbero) {
    s.StileRiverbero = riverbero;
    return s;
}

// When the impulse response is used, the chain has inner labels and ends in "[out]"; otherwise it
// ends without a label. A width other than 1.0 adds one last stage after the limiter, if there is
// one. A style reverb of 1.2 raises the wet volume from 0.25 to 0.30. When the dry drums are the
// only stem, echo and reverb both disappear from the graph.
std::vector<CasoCatena> CasiCatena() {
    return {
        {"plain", Schema(2), kAmix + "2" + kCoda},
        {"tone, style EQ, presence, limiter, width", Toni(),
         kAmix + "3" + kCoda +
             ",bass=g=5.00,treble=g=4.12,equalizer=f=300:t=q:w=1:g=-2,"
             "bass=g=-3:f=100,equalizer=f=2500:t=q:w=0.8:g=4,treble=g=4:f=8000," +
             kLim + ",anull"},
        {"echo", Con(Schema(2), true, false, true, 1.0), kAmix + "2" + kCoda + ",aecho=0.8:0.9:80|150:0.4|0.3," + kLim},
        {"echo, the dry drums alone", Con(Schema(1, 0), true, true, false, 1.0), kAmix + "1" + kCoda},
        {"echo, dry drums split", Con(Schema(3, 2), true, true, false, 1.0),
         "[0:a]asplit=2[m0][w0];[1:a]asplit=2[m1][w1];[m0][m1][2:a]" + kAmix + "3" + kCoda +
             "[echoMain];[w0][w1]amix=inputs=2:normalize=0:duration=longest:dropout_transition=0,aresample=48000" +
             kEcoAsciutto},
        {"echo, dry send", Con(Schema(1, -1, 1), true, true, true, 1.2),
         kAmix + "1" + kCoda + "[echoMain];[1:a]aresample=48000" + kEcoAsciutto + "," + kLim + ",anull"},
        {"echo, drums without dry mode", Con(Schema(2, 1), true, false, false, 1.0),
         kAmix + "2" + kCoda + ",aecho=0.8:0.9:80|150:0.4|0.3"},
        {"impulse response", RiverberoStile(Con(Schema(2, -1, -1, 2), false, false, true, 1.0), 1.2),
         kAmix + "2" + kCoda + "[base];[base]asplit=2[main][torev];[2" + kIR +
             "0.30[wetlow];[main][wetlow]amix=inputs=2:normalize=0[premaster];[premaster]" + kLim + "[out]"},
        {"impulse response, limiter, width", Con(Schema(1, -1, -1, 1), false, false, true, 0.8),
         kAmix + "1" + kCoda + "[base];[base]asplit=2[main][torev];[1" + kIR +
             "0.25[wetlow];[main][wetlow]amix=inputs=2:normalize=0[premaster];[premaster]" + kLim +
             "[prestereo];[prestereo]anull[out]"},
        {"impulse response, width", Con(Schema(1, -1, -1, 1), false, false, false, 0.8),
         kAmix + "1" + kCoda + "[base];[base]asplit=2[main][torev];[1" + kIR +
             "0.25[wetlow];[main][wetlow]amix=inputs=2:normalize=0[prestereo];[prestereo]anull[out]"},
        {"impulse response, dry", Con(Schema(1, -1, -1, 1), false, false, false, 1.0),
         kAmix + "1" + kCoda + "[base];[base]asplit=2[main][torev];[1" + kIR +
             "0.25[wetlow];[main][wetlow]amix=inputs=2:normalize=0[out]"},
        {"impulse response, dry drums split", Con(Schema(2, 1, -1, 2), false, true, false, 1.0),
         "[0:a]asplit=2[m0][w0];[m0][1:a]" + kAmix + "2" + kCoda + "[base];[base]anull[main];[w0]" + kAmix + "1" +
             kCoda + "[torev];[2" + kIR + "0.25[wetlow];[main][wetlow]amix=inputs=2:normalize=0[out]"},
        {"impulse response, dry send", Con(Schema(1, -1, 1, 2), false, true, false, 1.0),
         kAmix + "1" + kCoda + "[base];[base]anull[main];[1:a]aresample=48000[torev];[2" + kIR +
             "0.25[wetlow];[main][wetlow]amix=inputs=2:normalize=0[out]"},
        {"impulse response, the dry drums alone", Con(Schema(1, 0, -1, 1), false, true, true, 1.0),
         kAmix + "1" + kCoda + "," + kLim},
    };
}

TEST(CatenaMix, EveryShapeOfTheGraph) {
    for (const CasoCatena& c : CasiCatena()) EXPECT_EQ(CatenaMix(c.schema), c.attesa) << c.nome;
}

TEST(CatenaMix, DryDrumModeAndTheImpulseResponse) {
    TSchemaMix s = Schema(2, 1, -1, 2);
    // The mode needs three things at once: the switch, an echo or impulse response to stay out of,
    // and some other stem. The steps below take them away one at a time.
    EXPECT_FALSE(ModoBatteriaAsciutta(s));  // the switch is off
    s.BatteriaSenzaRiverbero = true;
    EXPECT_TRUE(ModoBatteriaAsciutta(s));
    EXPECT_TRUE(UsaRispostaImpulso(s));
    s.R = -1;
    EXPECT_FALSE(ModoBatteriaAsciutta(s));  // no reverb to keep the drums out of
    // The echo alone is enough to bring the mode back, with no impulse response.
    s.Eco = true;
    EXPECT_TRUE(ModoBatteriaAsciutta(s));
    // Here the drums are the only stem. Nothing would be left to send to the reverb, so the
    // impulse response is dropped as well, and it returns as soon as the switch is off.
    s = Con(Schema(1, 0, -1, 1), false, true, false, 1.0);
    EXPECT_FALSE(ModoBatteriaAsciutta(s));
    EXPECT_FALSE(UsaRispostaImpulso(s));
    s.BatteriaSenzaRiverbero = false;
    EXPECT_TRUE(UsaRispostaImpulso(s));
}

// Ten copies of the mix: the whole, seven bands from 40 to 16000 Hz where each one starts at the
// frequency the last one ended, then half the sum and half the difference of the channels. Each
// band filter appears twice in a row for a steeper edge. The names after "astats@" tell the ten
// results apart in ffmpeg's log.
const std::string kProfilo =
    "[prof]asplit=10[pq0][pq1][pq2][pq3][pq4][pq5][pq6][pq7][pq8][pq9];"
    "[pq0]pan=mono|c0=0.5*c0+0.5*c1,astats@tot=measure_perchannel=none:measure_overall=RMS_level[pr0];"
    "[pq1]pan=mono|c0=0.5*c0+0.5*c1,highpass=f=40,highpass=f=40,lowpass=f=150,lowpass=f=150,"
    "astats@b0=measure_perchannel=none:measure_overall=RMS_level[pr1];"
    "[pq2]pan=mono|c0=0.5*c0+0.5*c1,highpass=f=150,highpass=f=150,lowpass=f=400,lowpass=f=400,"
    "astats@b1=measure_perchannel=none:measure_overall=RMS_level[pr2];"
    "[pq3]pan=mono|c0=0.5*c0+0.5*c1,highpass=f=400,highpass=f=400,lowpass=f=1000,lowpass=f=1000,"
    "astats@b2=measure_perchannel=none:measure_overall=RMS_level[pr3];"
    "[pq4]pan=mono|c0=0.5*c0+0.5*c1,highpass=f=1000,highpass=f=1000,lowpass=f=3000,lowpass=f=3000,"
    "astats@b3=measure_perchannel=none:measure_overall=RMS_level[pr4];"
    "[pq5]pan=mono|c0=0.5*c0+0.5*c1,highpass=f=3000,highpass=f=3000,lowpass=f=6000,lowpass=f=6000,"
    "astats@b4=measure_perchannel=none:measure_overall=RMS_level[pr5];"
    "[pq6]pan=mono|c0=0.5*c0+0.5*c1,highpass=f=6000,highpass=f=6000,lowpass=f=10000,lowpass=f=10000,"
    "astats@b5=measure_perchannel=none:measure_overall=RMS_level[pr6];"
    "[pq7]pan=mono|c0=0.5*c0+0.5*c1,highpass=f=10000,highpass=f=10000,lowpass=f=16000,lowpass=f=16000,"
    "astats@b6=measure_perchannel=none:measure_overall=RMS_level[pr7];"
    "[pq8]pan=mono|c0=0.5*c0+0.5*c1,astats@mid=measure_perchannel=none:measure_overall=RMS_level[pr8];"
    "[pq9]pan=mono|c0=0.5*c0-0.5*c1,astats@side=measure_perchannel=none:measure_overall=RMS_level[pr9]";

TEST(FiltroProfiloStile, TenMeasuresOfTheMix) {
    EXPECT_EQ(FiltroProfiloStile("[prof]"), kProfilo);
    std::vector<std::string> parametri = {"-y"};
    AggiungiMappeProfilo(parametri);
    // The entry already there plus ten outputs of five arguments each: 1 + 10 × 5 = 51. The last
    // group starts at 1 + 9 × 5 = 46 with its -map, so its label is at 47.
    ASSERT_EQ(parametri.size(), 51u);
    EXPECT_EQ(std::vector<std::string>(parametri.begin() + 1, parametri.begin() + 6),
              (std::vector<std::string>{"-map", "[pr0]", "-f", "null", "-"}));
    EXPECT_EQ(parametri[47], "[pr9]");
}

TEST(GrafoMixMisura, TeesTheMixIntoTheFileAndTheMeters) {
    const std::string misura = "[mix]asplit=2[wav][mis];[mis]ebur128=peak=true[misout]";
    EXPECT_EQ(GrafoMixMisura("amix=inputs=1", false, false), "amix=inputs=1[mix];" + misura);
    // The second argument says that the chain already ends in "[out]"; that label is replaced by
    // "[mix]", not followed by it. Without it, "[mix]" is simply added.
    EXPECT_EQ(GrafoMixMisura("x[out]", true, false), "x[mix];" + misura);
    // The third argument asks for the profile, which needs a third copy of the mix: a filter
    // output can feed only one input, so the split has to grow with the branches.
    EXPECT_EQ(GrafoMixMisura("x", false, true),
              "x[mix];[mix]asplit=3[wav][mis][prof];[mis]ebur128=peak=true[misout];" + kProfilo);
    // The stereo version filters a single file, so the chain runs straight into the split and
    // needs no "[mix]" label.
    EXPECT_EQ(GrafoStereoMisura("extrastereo=m=1.5000", false),
              "[0:a]extrastereo=m=1.5000,asplit=2[wav][mis];[mis]ebur128=peak=true[misout]");
    EXPECT_EQ(GrafoStereoMisura("anull", true),
              "[0:a]anull,asplit=3[wav][mis][prof];[mis]ebur128=peak=true[misout];" + kProfilo);
}

TEST(CatenaEqCorrettiva, OneFilterPerBand) {
    // A shelf at each end and five peaks between them. The peaks sit near the geometric middle of
    // the profile's bands, with widths in octaves: 150 to 400 Hz has its middle at about 245 and
    // spans about 1.4. A gain of zero still writes its filter, so there are seven in any case, and
    // 0.125 is written as 0.12.
    EXPECT_EQ(CatenaEqCorrettiva({1.0, -2.5, 0.0, 0.125, 3.0, -9.0, 12.0}),
              "bass=g=1.00:f=120,equalizer=f=245:t=o:w=1.4:g=-2.50,equalizer=f=630:t=o:w=1.3:g=0.00,"
              "equalizer=f=1730:t=o:w=1.6:g=0.12,equalizer=f=4240:t=o:w=1:g=3.00,"
              "equalizer=f=7750:t=o:w=0.75:g=-9.00,treble=g=12.00:f=12000");
}

TEST(FiltroMandataSenzaBatteria, EveryStemButTheDrums) {
    const std::string coda = ":normalize=0:duration=longest:dropout_transition=0,aresample=48000";
    EXPECT_EQ(FiltroMandataSenzaBatteria(3, 2), "[0:a][1:a]amix=inputs=2" + coda);
    EXPECT_EQ(FiltroMandataSenzaBatteria(3, 0), "[1:a][2:a]amix=inputs=2" + coda);
    // With no other stem left there would be nothing to mix, so the drums' own input is silenced
    // instead: the send still exists and has the right length.
    EXPECT_EQ(FiltroMandataSenzaBatteria(1, 0), "[0:a]volume=0,aresample=48000");
}

// Writes the same sine to all channels at a peak of 0.2. The samples are interleaved: channel k of
// frame j is at j * canali + k.
void ScriviSeno(const std::string& percorso, uint16_t canali, double hz, int64_t frame) {
    TScrittoreWavFloat w(percorso, canali, 48000, frame);
    std::vector<float> c(static_cast<size_t>(frame) * canali);
    for (int64_t j = 0; j < frame; ++j) {
        for (uint16_t k = 0; k < canali; ++k) {
            c[static_cast<size_t>(j * canali + k)] = static_cast<float>(0.2 * std::sin(2 * M_PI * hz * j / 48000.0));
        }
    }
    w.Scrivi(c);
    // Closes the file before the caller hands its path to ffmpeg.
    w.Chiudi();
}

// Every graph of the table, with the measuring tee and the profile branch, runs in ffmpeg on
// a fraction of a second of stereo inputs.
TEST(CatenaMix, FFmpegRunsEveryGraph) {
    CartellaTest dir;
    for (const CasoCatena& c : CasiCatena()) {
        // An index of 2 needs three inputs, hence the + 1, and -1 becomes 0 and never decides. For
        // the split drums with a response the maximum of 2, 0 and 3 gives three files.
        const int32_t ingressi = std::max({c.schema.N, c.schema.D + 1, c.schema.R + 1});
        std::vector<std::string> argomenti = {"-nostdin", "-nostats", "-loglevel", "error"};
        for (int32_t i = 0; i < ingressi; ++i) {
            const std::string file = dir.file("in" + std::to_string(i) + ".wav");
            // 9600 frames at 48000 Hz are 0.2 seconds. Each input has its own multiple of 220 Hz.
            ScriviSeno(file, 2, 220.0 * (i + 1), 9600);
            argomenti.insert(argomenti.end(), {"-i", FileFFmpeg(file)});
        }
        // UsaRispostaImpulso tells the tee whether the chain ends in "[out]". The profile is
        // always asked for, so its ten outputs must be mapped too: ffmpeg refuses a graph that
        // leaves a labelled output unconnected.
        argomenti.insert(argomenti.end(),
                         {"-filter_complex", GrafoMixMisura(c.attesa, UsaRispostaImpulso(c.schema), true), "-map",
                          "[wav]", "-f", "null", "-", "-map", "[misout]", "-f", "null", "-"});
        AggiungiMappeProfilo(argomenti);
        std::string uscita;
        EXPECT_EQ(EseguiFFmpeg("/usr/bin/ffmpeg", argomenti, uscita), 0) << c.nome << "\n" << uscita;
    }
}

}  // namespace
