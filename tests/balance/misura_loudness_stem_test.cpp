// Loudness of stems: the ebur128 line reader, real measurements beside ffmpeg's own report,
// the run's cache and how many ffmpeg runs go at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/ambiente_prova.h"
#include "services/percorsi_programmi.h"
#include "platform/core_cpu.h"
#include "audio/esegui_ffmpeg.h"
#include "services/log_diagnosi.h"
#include "audio/misure_loudness.h"
#include "balance/cache_loudness.h"
#include "balance/misura_loudness_stem.h"
#include "platform/processo.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/programmi_finti.h"
#include "support/wav_builder.h"

namespace {

namespace fs = std::filesystem;

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

void Scrivi(const std::string& percorso, const std::string& testo) {
    std::ofstream(percorso, std::ios::binary | std::ios::trunc) << testo;
}

TEST(ProfiloLoudness, WindowLines) {
    struct Caso {
        std::vector<std::string> righe;
        TProfiloLoudness atteso;
    };
    const std::string pre = "[Parsed_ebur128_1 @ 0x55] ";
    const std::vector<Caso> casi = {
        {{pre + "t: 0.0999792  TARGET:-23 LUFS    M: -31.1 S:-120.7     I: -31.1 LUFS"}, {-31.1}},
        {{pre + "t: 0.299979   TARGET:-23 LUFS    M:-20.5 S:-120.7"}, {-120, -120, -20.5}},
        {{pre + "t: 0.1 M: -10", pre + "t: 0.1 M: -12", pre + "t: 0.2 M: -11"}, {-12, -11}},
        {{pre + "t: 0 M: -10"}, {}},
        {{pre + "t: 0.04 M: -10"}, {}},
        {{pre + "t: 0.05 M: -10"}, {}},  // ties go to even: window -1
        {{pre + "t: 0.15 M: -10"}, {-120, -10}},
        {{pre + "t: 200000.05 M: -10"}, {}},
        {{pre + "t: -0.1 M: -10"}, {}},
        {{pre + "t: 0.1 S: -10"}, {}},
        {{pre + "M: -10 t:"}, {}},
        {{pre + "t: 0.1 M: nan"}, {}},
        {{pre + "t: 0.1 M: -inf"}, {}},
        {{pre + "t: 0,1 M: -10"}, {}},
        {{pre + "t: 0.1x M: -10"}, {}},
        {{"Summary:", "    I:         -31.1 LUFS"}, {}},
    };
    for (const Caso& c : casi) {
        TProfiloLoudness profilo;
        for (const std::string& riga : c.righe) AggiungiProfiloLoudness(riga, profilo);
        EXPECT_EQ(profilo, c.atteso) << c.righe.front();
    }
    TProfiloLoudness ultimo;
    AggiungiProfiloLoudness("t: 200000 M: -9", ultimo);
    EXPECT_EQ(ultimo.size(), 2000000u);
    EXPECT_EQ(ultimo.back(), -9);
}

// One pass over a run's output gives both: the windows to the series, the summary line to the
// loudness (how that line is read is the audio reader's, tested with it).
TEST(ProfiloLoudness, OneOutputGivesSeriesAndIntegratedLoudness) {
    const std::string finestre = "[x] t: 0.1 M: -30.0 I: -5.0 LUFS\r\n[x] t: 0.2 M: -20.0 I: -5.0 LUFS\r\n";
    double lufs = 0;
    TProfiloLoudness profilo;
    LeggiMisuraEbur128(finestre + "  Integrated loudness:\r\n    I:         -16,5 LUFS\r\n", lufs, profilo);
    EXPECT_EQ(lufs, -16.5);
    EXPECT_EQ(profilo, (TProfiloLoudness{-30.0, -20.0}));

    profilo.clear();
    LeggiMisuraEbur128(finestre, lufs, profilo);
    EXPECT_EQ(lufs, -999);
    EXPECT_EQ(profilo, (TProfiloLoudness{-30.0, -20.0}));
}

// Every measurement goes through a fresh cache and a chosen ffmpeg.
class MisuraStem : public ::testing::Test {
protected:
    void SetUp() override {
        salvato_ = PathFFmpeg;
        AzzeraCacheLoudness();
    }
    void TearDown() override {
        PathFFmpeg = salvato_;
        AzzeraCacheLoudness();
        ApriLogDiagnosi("");
    }
    void Misura(const std::vector<std::string>& file) { MisuraLoudnessParallela(file, lufs_, profili_); }

    CartellaTest cartella_;
    std::string salvato_;
    std::vector<double> lufs_;
    TProfiliLoudness profili_;
};

// What ffmpeg's own ebur128 says of the file, without our resampling or thread limits.
double LoudnessDiFFmpeg(const std::string& ffmpeg, const std::string& file) {
    std::string uscita, valore, picco;
    EXPECT_EQ(EseguiFFmpeg(ffmpeg, {"-nostats", "-i", FileFFmpeg(file), "-af", "ebur128=peak=true", "-f", "null", "-"},
                           uscita),
              0);
    EXPECT_TRUE(LeggiRiepilogoEbur128(uscita, valore, picco));
    return NumeroOppure(valore, 1.0);
}

// White noise, uniform, from a fixed generator.
std::vector<double> Rumore(double ampiezza, int64_t frame, uint16_t canali) {
    std::vector<double> campioni(static_cast<size_t>(frame) * canali);
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < campioni.size(); i += canali) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const double v = (static_cast<double>(x) / 4294967295.0 * 2.0 - 1.0) * ampiezza;
        for (uint16_t c = 0; c < canali; ++c) campioni[i + c] = v;
    }
    return campioni;
}

TEST_F(MisuraStem, SinesAndNoiseMeasureAsFFmpegReportsThem) {
    const std::string ffmpeg = platform::CercaEseguibile("ffmpeg");
    ASSERT_FALSE(ffmpeg.empty());
    PathFFmpeg = ffmpeg;
    struct Segnale {
        std::string nome;
        uint16_t canali;
        uint32_t frequenza;
        std::vector<double> campioni;
        double teorico;  // NaN where only ffmpeg's report counts
    };
    const double nessuno = std::nan("");
    const std::vector<Segnale> segnali = {
        {"seno_mono_ch1.wav", 1, 48000, Sinusoide(997, 0.1, 48000, 5 * 48000), 20 * std::log10(0.1) - 3.0103},
        {"seno_stereo_ch2.wav", 2, 48000, Sinusoide(997, 0.5, 48000, 5 * 48000, 2), 20 * std::log10(0.5)},
        {"seno_44k_ch3.wav", 2, 44100, Sinusoide(997, 0.02, 44100, 5 * 44100, 2), 20 * std::log10(0.02)},
        {"rumore_ch4.wav", 2, 48000, Rumore(0.3, 5 * 48000, 2), nessuno},
        {"rumore_basso_ch5.wav", 1, 48000, Rumore(0.003, 5 * 48000, 1), nessuno},
    };
    std::vector<std::string> file;
    for (const Segnale& s : segnali) {
        file.push_back(cartella_.file(s.nome));
        ScriviWavFloat(file.back(), s.canali, s.frequenza, s.campioni);
    }
    Misura(file);
    ASSERT_EQ(profili_.size(), file.size());
    for (size_t i = 0; i < file.size(); ++i) {
        EXPECT_NEAR(lufs_[i], LoudnessDiFFmpeg(ffmpeg, file[i]), 0.1) << segnali[i].nome;
        if (!std::isnan(segnali[i].teorico)) {
            EXPECT_NEAR(lufs_[i], segnali[i].teorico, 0.15) << segnali[i].nome;
        }
        // Five seconds: 50 windows, steady after the first 400 ms.
        ASSERT_GE(profili_[i].size(), 49u) << segnali[i].nome;
        EXPECT_LE(profili_[i].size(), 50u) << segnali[i].nome;
        for (size_t k = 4; k < 48; ++k) EXPECT_NEAR(profili_[i][k], lufs_[i], 0.3) << segnali[i].nome << " " << k;
    }
    EXPECT_EQ(profili_[0].size(), 50u);
    // The two noises stand 40 dB apart.
    EXPECT_NEAR(lufs_[3] - lufs_[4], 40.0 + 3.0103, 0.2);
}

TEST_F(MisuraStem, ProfileFollowsTheSoundWindowByWindow) {
    PathFFmpeg = platform::CercaEseguibile("ffmpeg");
    // Two seconds of silence, then three of a sine.
    std::vector<double> campioni(2 * 48000, 0.0);
    const std::vector<double> seno = Sinusoide(997, 0.25, 48000, 3 * 48000);
    campioni.insert(campioni.end(), seno.begin(), seno.end());
    const std::string file = cartella_.file("entrata_ch7.wav");
    ScriviWavFloat(file, 1, 48000, campioni);
    Misura({file});
    const TProfiloLoudness& p = profili_[0];
    ASSERT_EQ(p.size(), 50u);
    const double pieno = 20 * std::log10(0.25) - 3.0103;
    EXPECT_LT(p[19], -70.0);                   // window ending at 2.0 s: silence only
    EXPECT_NEAR(p[21], pieno - 3.0103, 0.3);   // at 2.2 s the 400 ms window is half full
    for (size_t k = 23; k < 50; ++k) EXPECT_NEAR(p[k], pieno, 0.15) << k;  // from 2.4 s on
}

// A stand-in ffmpeg that records each run and prints a fixed ebur128 output.
class MisuraStemFinta : public MisuraStem {
protected:
    void SetUp() override {
        MisuraStem::SetUp();
        PathFFmpeg = std::string(TOBRISA_TEST_HELPERS_DIR) + "/tobrisa_finto_ffmpeg";
        ambiente_.Imposta("TOBRISA_FFMPEG_ARGS", registro_);
        ambiente_.Imposta("TOBRISA_FFMPEG_STAMPA", stampa_);
        Scrivi(stampa_, "[e] t: 0.1 M: -20.0 S:-120\n[e] t: 0.3 M: -18.0 I: -19 LUFS\nSummary:\n    I:   -19.5 LUFS\n");
        midi_ = cartella_.file("Brano.mid");
        Scrivi(midi_, "MThd");
        ApriLogDiagnosi(midi_);
    }
    size_t Corse() {
        const std::string testo = Leggi(registro_);
        size_t n = 0;
        for (size_t p = testo.find("----\n"); p != std::string::npos; p = testo.find("----\n", p + 1)) ++n;
        return n;
    }
    std::string Log() { return Leggi(PercorsoLogDiagnosi()); }

    AmbienteProva ambiente_;
    std::string registro_ = cartella_.file("argomenti.txt");
    std::string stampa_ = cartella_.file("stampa.txt");
    std::string midi_;
};

TEST_F(MisuraStemFinta, CommandLineOfOneRun) {
    const std::string stem = cartella_.file("a b,c_ch1.wav");
    Scrivi(stem, "12345678");
    Misura({stem});
    EXPECT_EQ(Leggi(registro_), "-hide_banner\n-nostats\n-nostdin\n-threads\n1\n-filter_threads\n1\n-i\nfile:" + stem +
                                    "\n-af\naresample=48000,ebur128\n-f\nnull\n-\n----\n");
    EXPECT_EQ(lufs_, std::vector<double>{-19.5});
    EXPECT_EQ(profili_, (TProfiliLoudness{{-20.0, -120.0, -18.0}}));
}

TEST_F(MisuraStemFinta, UnchangedStemsComeFromTheCacheAndRewrittenOnesAreMeasuredAgain) {
    const std::string a = cartella_.file("audio_ch1.wav");
    const std::string b = cartella_.file("audio_ch2.wav");
    Scrivi(a, "AAAAAAAA");
    Scrivi(b, "BBBB");
    Misura({a, b});
    EXPECT_EQ(Corse(), 2u);
    EXPECT_EQ(Log().find("dalla cache"), std::string::npos);

    Scrivi(stampa_, "Summary:\n    I:   -30.0 LUFS\n");  // a new run would say -30
    Misura({a});
    EXPECT_EQ(Corse(), 2u);
    EXPECT_EQ(lufs_, std::vector<double>{-19.5});
    EXPECT_EQ(profili_, (TProfiliLoudness{{-20.0, -120.0, -18.0}}));
    EXPECT_NE(Log().find("loudness: 1 di 1 file dalla cache (non cambiati)\n"), std::string::npos);

    // Same size, rewritten in place within the same second: measured again.
    Scrivi(a, "CCCCCCCC");
    Misura({a, b});
    EXPECT_EQ(Corse(), 3u);
    EXPECT_EQ(lufs_, (std::vector<double>{-30.0, -19.5}));
    EXPECT_EQ(profili_[0], TProfiloLoudness{});
    EXPECT_NE(Log().find("loudness: 1 di 2 file dalla cache (non cambiati)\n"), std::string::npos);

    // Replaced by another file of the same size (a processed copy moved in): measured again.
    const std::string copia = cartella_.file("copia.wav");
    Scrivi(copia, "DDDDDDDD");
    fs::last_write_time(copia, fs::last_write_time(a));
    fs::rename(copia, a);
    Misura({a});
    EXPECT_EQ(Corse(), 4u);
}

// A stem measured early is the measure's own while its file keeps its cache key: neither a
// cache hit in the log nor an ffmpeg run. A stem rewritten since its early measure began is
// measured afresh, and one listed twice gets both of its measures.
TEST_F(MisuraStemFinta, EarlyMeasuresAreTakenOverWhileTheFileIsUnchanged) {
    const std::string a = cartella_.file("audio_ch1.wav");
    const std::string b = cartella_.file("audio_ch2.wav");
    const std::string c = cartella_.file("audio_ch3.wav");
    ScriviWavFloat(a, 2, 48000, Sinusoide(997, 0.1, 48000, 4 * 48000, 2));
    ScriviWavFloat(b, 2, 48000, Rumore(0.3, 4 * 48000, 2));
    ScriviWavFloat(c, 2, 48000, Sinusoide(440, 0.2, 48000, 4 * 48000, 2));
    Misura({a, b, c});
    const std::vector<double> prima = lufs_;
    const TProfiliLoudness profiliPrima = profili_;
    AzzeraCacheLoudness();
    {
        const TFineMisureLoudnessAnticipate fine;
        for (const std::string& f : {a, a, b, c, cartella_.file("manca_ch4.wav")}) AnticipaMisuraLoudness(f);
        while (MisureLoudnessAnticipateInCorso() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // a: other samples in place, its size and time as they were, so its key stays the
        // one measured early; b: rewritten since.
        const fs::file_time_type ora = fs::last_write_time(a);
        ScriviWavFloat(a, 2, 48000, Sinusoide(997, 0.4, 48000, 4 * 48000, 2));
        fs::last_write_time(a, ora);
        ScriviWavFloat(b, 2, 48000, Rumore(0.05, 4 * 48000, 2));
        fs::last_write_time(b, ora + std::chrono::seconds(1));
        Misura({a, b, c, c});
    }
    EXPECT_EQ(lufs_[0], prima[0]);
    EXPECT_EQ(profili_[0], profiliPrima[0]);
    EXPECT_NEAR(lufs_[1], prima[1] + 20 * std::log10(0.05 / 0.3), 0.2);
    for (const size_t i : {2u, 3u}) {
        EXPECT_EQ(lufs_[i], prima[2]);
        EXPECT_EQ(profili_[i], profiliPrima[2]);
    }
    EXPECT_EQ(Corse(), 0u);
    EXPECT_EQ(Log().find("dalla cache"), std::string::npos) << Log();
}

// A file measured early under one name and renamed keeps its measure under the new name, even
// when the rename comes before the measure could open it; a file rewritten before its rename
// is measured again, and a failed rename changes nothing.
TEST_F(MisuraStemFinta, ARenamedFileKeepsItsEarlyMeasure) {
    const std::string a = cartella_.file("main_ch1.wav");
    const std::string b = cartella_.file("main_ch2.wav");
    ScriviWavFloat(a, 2, 48000, Sinusoide(997, 0.1, 48000, 4 * 48000, 2));
    ScriviWavFloat(b, 2, 48000, Sinusoide(440, 0.2, 48000, 4 * 48000, 2));
    Misura({a, b});
    const std::vector<double> prima = lufs_;
    AzzeraCacheLoudness();
    const std::string a2 = cartella_.file("audio_ch1.wav");
    const std::string b2 = cartella_.file("audio_ch2.wav");
    {
        const TFineMisureLoudnessAnticipate fine;
        AnticipaMisuraLoudness(a);
        AnticipaMisuraLoudness(b);
        std::error_code errore;
        RinominaFileMisurato(a, a2, errore);
        EXPECT_FALSE(errore);
        // b: rewritten as a new file before it moves on.
        while (MisureLoudnessAnticipateInCorso() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        fs::copy_file(b, cartella_.file("copia.wav"));
        fs::rename(cartella_.file("copia.wav"), b);
        RinominaFileMisurato(b, b2, errore);
        EXPECT_FALSE(errore);
        RinominaFileMisurato(cartella_.file("manca.wav"), cartella_.file("altro.wav"), errore);
        EXPECT_TRUE(errore);
        // Other samples under the old size and time: only a measure taken over reads the old figures.
        for (const std::string& f : {a2, b2}) {
            const fs::file_time_type ora = fs::last_write_time(f);
            ScriviWavFloat(f, 2, 48000, Sinusoide(997, 0.4, 48000, 4 * 48000, 2));
            fs::last_write_time(f, ora);
        }
        Misura({a2, b2});
    }
    EXPECT_EQ(lufs_[0], prima[0]);
    EXPECT_NEAR(lufs_[1], prima[0] + 20 * std::log10(0.4 / 0.1), 0.2);
    EXPECT_EQ(Corse(), 0u);
}

// A stem followed while its renderer writes it has that measure once it is accepted: the
// balancing takes it over, as it takes over an early measure.
TEST_F(MisuraStemFinta, AStemFollowedAsItIsWrittenKeepsThatMeasure) {
    const std::string a = cartella_.file("canzone_ch1.wav");
    const Bytes wav = WavProva(FormatoProva(1, 16, 2, 48000), Sinusoide(997, 0.1, 48000, 4 * 48000, 2));
    ScriviFile(a, wav);
    Misura({a});
    const std::vector<double> prima = lufs_;
    AzzeraCacheLoudness();
    fs::remove(a);
    {
        const TFineMisureLoudnessAnticipate fine;
        SeguiMisuraLoudness(a);
        EXPECT_TRUE(MisuraLoudnessSeguita(a));
        ScriviComeRenderer(a, wav);
        AnticipaMisuraLoudness(a);
        EXPECT_FALSE(MisuraLoudnessSeguita(a));
        while (MisureLoudnessAnticipateInCorso() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Other samples under the old size and time: only a measure taken over reads the old figures.
        const fs::file_time_type ora = fs::last_write_time(a);
        ScriviFile(a, WavProva(FormatoProva(1, 16, 2, 48000), Sinusoide(997, 0.4, 48000, 4 * 48000, 2)));
        fs::last_write_time(a, ora);
        Misura({a});
    }
    EXPECT_EQ(lufs_[0], prima[0]);
    EXPECT_EQ(Corse(), 0u);
    EXPECT_FALSE(MisuraLoudnessSeguita(a));
}

TEST_F(MisuraStemFinta, MissingFilesFailedStartsAndSilentRuns) {
    const std::string stem = cartella_.file("x_ch3.wav");
    Scrivi(stem, "x");
    lufs_ = {1, 2, 3, 4};  // one value per file comes back
    Misura({cartella_.file("manca_ch1.wav"), stem, cartella_.file("manca_ch2.wav")});
    EXPECT_EQ(Corse(), 1u);
    EXPECT_EQ(lufs_, (std::vector<double>{-999, -19.5, -999}));
    EXPECT_EQ(profili_, (TProfiliLoudness{{}, {-20.0, -120.0, -18.0}, {}}));
    EXPECT_EQ(CercaCacheLoudness(ChiaveCacheLoudness(cartella_.file("manca_ch1.wav"))), -1);

    // No summary: -999 with the windows printed, kept as it is.
    const std::string muto = cartella_.file("muto_ch4.wav");
    Scrivi(muto, "y");
    Scrivi(stampa_, "[e] t: 0.2 M: -50\n");
    Misura({muto});
    Misura({muto});
    EXPECT_EQ(Corse(), 2u);
    EXPECT_EQ(lufs_, std::vector<double>{-999});
    EXPECT_EQ(profili_, (TProfiliLoudness{{-120.0, -50.0}}));

    // An ffmpeg that cannot be started: -999, nothing kept.
    const std::string nonEseguibile = cartella_.file("ffmpeg");
    Scrivi(nonEseguibile, "not a program");
    PathFFmpeg = nonEseguibile;
    const std::string nuovo = cartella_.file("nuovo_ch5.wav");
    Scrivi(nuovo, "z");
    Misura({nuovo});
    EXPECT_EQ(lufs_, std::vector<double>{-999});
    EXPECT_EQ(CercaCacheLoudness(ChiaveCacheLoudness(nuovo)), -1);

    const std::string log = Log();
    Misura({});
    EXPECT_TRUE(profili_.empty());
    EXPECT_TRUE(lufs_.empty());
    EXPECT_EQ(Log(), log);
}

// The greatest number of runs that overlapped, from "+ <ns>" and "- <ns>" lines.
size_t MassimoInsieme(const std::string& eventi) {
    std::vector<std::pair<int64_t, int>> punti;
    std::istringstream righe(eventi);
    std::string segno;
    int64_t ns = 0;
    while (righe >> segno >> ns) punti.emplace_back(ns, segno == "+" ? 1 : -1);
    std::sort(punti.begin(), punti.end());
    int attivi = 0, massimo = 0;
    for (const auto& [t, d] : punti) massimo = std::max(massimo, attivi += d);
    return static_cast<size_t>(massimo);
}

TEST_F(MisuraStem, AsManyRunsAtOnceAsTheMachineHasProcessors) {
    const std::string eventi = cartella_.file("eventi.txt");
    PathFFmpeg = ScriviProgrammaFinto(cartella_.percorso() / "bin", "ffmpeg",
                                      "echo \"+ $(date +%s%N)\" >> '" + eventi + "'\nsleep 0.4\necho \"- $(date +%s%N)\" >> '" +
                                          eventi + "'\necho '    I: -20.0 LUFS'");
    const size_t processori = static_cast<size_t>(NumeroCoreFisici());
    for (size_t quanti : {size_t{3}, processori + 3}) {
        fs::remove(eventi);
        AzzeraCacheLoudness();
        std::vector<std::string> file;
        for (size_t i = 0; i < quanti; ++i) {
            file.push_back(cartella_.file("s" + std::to_string(i) + "_ch1.wav"));
            Scrivi(file.back(), "x");
        }
        Misura(file);
        EXPECT_EQ(std::count(lufs_.begin(), lufs_.end(), -20.0), static_cast<long>(quanti));
        const size_t massimo = MassimoInsieme(Leggi(eventi));
        EXPECT_LE(massimo, std::min(quanti, processori)) << quanti;
        if (quanti == 3 && processori >= 3) {
            EXPECT_EQ(massimo, 3u);
        }
    }
}

}  // namespace
