// Rule Y, the contextual cymbal control: the note classes, the per-class decision on small
// profiles, the class MIDI and WAV helpers, and the whole rebuild of a drum stem rendered
// by the real fluidsynth (TimGM6mb) and mixed by the real ffmpeg.
#include "balance/piatti_contestuali.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "services/percorsi_programmi.h"
#include "balance/cache_loudness.h"
#include "balance/misura_loudness_stem.h"
#include "balance/piatti_interno.h"
#include "balance/registro_piatti.h"
#include "balance/regole_volume.h"
#include "balance/stem_prova.h"
#include "platform/processo.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"

namespace {

using namespace stem_prova;
namespace fs = std::filesystem;

const char* const kBanco = "/usr/share/sounds/sf2/TimGM6mb.sf2";

TEST(ClasseNotaBatteria, ClassesOfTheKit) {
    const std::vector<std::pair<int32_t, int32_t>> casi = {{49, 0}, {52, 0}, {55, 0}, {57, 0}, {51, 1}, {53, 1},
                                                           {59, 1}, {35, 3}, {36, 3}, {38, 4}, {40, 4}, {42, 2},
                                                           {37, 2}, {50, 2}, {0, 2},  {127, 2}};
    for (const auto& [nota, classe] : casi) EXPECT_EQ(ClasseNotaBatteria(nota), classe) << nota;
}

// Two other stems at -20 dB each (power sum -16.99 dB) and a third 25 dB under them, which
// stays out of the ensemble; the class sits at the ratio asked for in every marked window.
TEST(GuadagnoPiattiContestuale, MedianAgainstTheBand) {
    const double somma = -20.0 + 10.0 * std::log10(2.0);
    struct Caso {
        std::vector<double> rapporti;  // one per window, cycled over 40 windows
        bool rialzo;
        bool accompagnamento;
        size_t marcate;
        double correzione;
        double rapporto;
    };
    const std::vector<Caso> casi = {
        {{-9.0}, false, false, 40, -3.0, -9.0},
        {{-3.0}, false, false, 40, -6.0, -3.0},
        {{-11.6}, false, false, 40, 0.0, -11.6},  // under half a dB
        {{-30.0}, false, false, 40, 0.0, -30.0},  // no hit loud enough to raise
        {{-30.0}, true, false, 40, 2.0, -30.0},
        {{-25.0}, true, false, 40, 1.0, -25.0},
        {{-10.0, -6.0}, false, false, 40, -4.0, -8.0},  // even count: the mean of the middle two
        {{-9.0}, true, true, 40, 3.5, -9.0},
        {{-9.0}, false, true, 40, 0.0, -9.0},  // disco never raises kick and snare
        {{5.0}, false, true, 40, -3.0, 5.0},
        {{-3.0}, false, false, 29, 0.0, 0.0},  // too few windows to decide
    };
    const TProfiliLoudness altri = {TProfiloLoudness(40, -20.0), TProfiloLoudness(40, -26.0),
                                    TProfiloLoudness(40, -45.0), TProfiloLoudness(40, 0.0)};
    const std::vector<double> guadagni = {0.0, 6.0, 0.0};  // the last stem has no gain: left out
    for (const Caso& c : casi) {
        TProfiloLoudness classe(40);
        for (size_t i = 0; i < classe.size(); ++i) classe[i] = c.rapporti[i % c.rapporti.size()] + somma - 1.0;
        TFinestrePiatti finestre(c.marcate, true);
        double rapporto = 99.0;
        int32_t n = -1;
        const double g = GuadagnoPiattiContestuale({classe, finestre, 1.0, c.rialzo, c.accompagnamento},
                                                   {altri, {true, true, true, true}, guadagni}, rapporto, n);
        EXPECT_NEAR(g, c.correzione, 1e-9) << c.rapporti[0];
        EXPECT_NEAR(rapporto, c.rapporto, 1e-9) << c.rapporti[0];
        EXPECT_EQ(n, static_cast<int32_t>(c.marcate)) << c.rapporti[0];
    }
}

// One quarter note lasts a second. A crash at 1 s marks the windows of its tail; a kick at
// velocity 63 counts but marks nothing, one at 64 marks its window and the next; quiet hits
// do not count; the kick and snare only count in rock mode.
TEST(LeggiColpiPiatti, HitsAndWindows) {
    CartellaTest cartella;
    const std::string midi = cartella.file("batteria.mid");
    TArrayEventi e = {Meta(0, 0x51, {0x0F, 0x42, 0x40}),
                      Nota(480, 9, 49, 100),
                      Nota(960, 9, 49, 10),
                      Nota(240, 9, 36, 63),
                      Nota(1200, 9, 36, 64),
                      Nota(0, 9, 42, 127),
                      Nota(0, 0, 49, 127)};
    ScriviMidi(midi, e);
    TColpiPiatti rock;
    ASSERT_TRUE(LeggiColpiPiatti(midi, true, rock));
    EXPECT_EQ(rock.Colpi, (std::array<int32_t, kClassiPiatti>{1, 0, 0, 2, 0}));
    EXPECT_EQ(rock.VelocitaMassima[3], 64);
    TFinestrePiatti crash(15, false);
    for (size_t w = 11; w <= 14; ++w) crash[w] = true;
    EXPECT_EQ(rock.Finestre[0], crash);
    TFinestrePiatti cassa(27, false);
    cassa[25] = cassa[26] = true;
    EXPECT_EQ(rock.Finestre[3], cassa);

    TColpiPiatti normale;
    ASSERT_TRUE(LeggiColpiPiatti(midi, false, normale));
    EXPECT_EQ(normale.Colpi, (std::array<int32_t, kClassiPiatti>{1, 0, 0, 0, 0}));
    EXPECT_FALSE(LeggiColpiPiatti(cartella.file("manca.mid"), false, normale));
}

TEST(FiltraMidiPiatti, EachClassKeepsItsNotesAndEverythingElse) {
    CartellaTest cartella;
    const std::string sorgente = cartella.file("sorgente.mid");
    TArrayEventi e = {Meta(0, 0x51, {0x07, 0xA1, 0x20}),
                      Evento(0, 0xB0, 0, 7, 90),
                      Nota(0, 0, 60, 100),
                      Nota(0, 9, 49, 100),
                      Nota(10, 9, 49, 0),
                      Nota(0, 9, 51, 90),
                      Nota(0, 9, 36, 90),
                      Nota(0, 9, 38, 90),
                      Nota(0, 9, 42, 90),
                      Evento(5, 0xA0, 9, 49, 30)};
    ScriviMidi(sorgente, e);
    const auto note = [&](int32_t classe, bool rigido) {
        const std::string destinazione = cartella.file("classe.mid");
        FiltraMidiPiatti(sorgente, destinazione, classe, rigido);
        uint16_t divisione = 0;
        TArrayEventi letti;
        EXPECT_TRUE(LeggiTutteTracceMidi(destinazione, divisione, letti));
        EXPECT_EQ(divisione, 480);
        std::vector<std::string> descritti;
        for (const TEventoMidi& x : letti) {
            if (!EFineTraccia(x)) descritti.push_back(Descrivi(x));
        }
        std::sort(descritti.begin(), descritti.end());
        return descritti;
    };
    const std::vector<std::string> sempre = {Descrivi(e[0]), Descrivi(e[1])};
    const auto con = [&](std::vector<size_t> indici) {
        std::vector<std::string> attesi = sempre;
        for (size_t i : indici) attesi.push_back(Descrivi(e[i]));
        std::sort(attesi.begin(), attesi.end());
        return attesi;
    };
    EXPECT_EQ(note(0, true), con({3, 4, 9}));
    EXPECT_EQ(note(1, true), con({5}));
    EXPECT_EQ(note(2, true), con({8}));
    EXPECT_EQ(note(2, false), con({6, 7, 8}));
    EXPECT_EQ(note(3, true), con({6}));

    ScriviFile(sorgente, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 9});
    EXPECT_THROW(FiltraMidiPiatti(sorgente, cartella.file("x.mid"), 0, true), std::runtime_error);
}

TEST(ContaCampioniWav, FramesOfTheFirstDataChunkAfterTheFormat) {
    CartellaTest cartella;
    const TFormatoWavProva stereo{3, 32, 2, 48000};
    const Bytes dati = CodificaCampioni(stereo, std::vector<double>(2 * 1234, 0.1));
    const Bytes mono = CodificaCampioni(TFormatoWavProva{1, 16, 1, 44100}, std::vector<double>(777, 0.1));
    struct Caso {
        Bytes file;
        int64_t campioni;
    };
    const std::vector<Caso> casi = {
        {WavProva(stereo, std::vector<double>(2 * 1234, 0.1)), 1234},
        {FileRiff({ChunkWav("LIST", {'a', 'b', 'c'}), ChunkFmt(stereo), ChunkWav("data", dati)}), 1234},
        {FileRiff({ChunkWav("data", mono), ChunkFmt(stereo), ChunkWav("data", dati)}), 1234},
        {FileRiff({ChunkFmt(TFormatoWavProva{3, 32, 2, 48000, true}), ChunkWav("data", dati)}), 1234},
        {FileRf64({ChunkWav("ds64", PayloadDs64(dati.size())), ChunkFmt(stereo),
                   ChunkWavConDimensione("data", dati, 0xFFFFFFFF)}),
         1234},
        {FileRiff({ChunkWav("fmt ", Bytes(14, 0)), ChunkWav("data", dati)}), 0},
        {FileRiff({ChunkFmt(stereo)}), 0},
        {Bytes{'R', 'I', 'F', 'F'}, 0},
    };
    for (size_t i = 0; i < casi.size(); ++i) {
        ScriviFile(cartella.file("prova.wav"), casi[i].file);
        EXPECT_EQ(ContaCampioniWav(cartella.file("prova.wav")), casi[i].campioni) << i;
    }
    EXPECT_EQ(ContaCampioniWav(cartella.file("manca.wav")), 0);
}

// A 9 s song: a drum channel with loud crashes every second and kicks every half second,
// rendered by fluidsynth, and two quiet sines for the band.
class PiattiContestuali : public ::testing::Test {
protected:
    void SetUp() override {
        fluidsynth_ = platform::CercaEseguibile("fluidsynth");
        ffmpeg_ = platform::CercaEseguibile("ffmpeg");
        if (fluidsynth_.empty() || ffmpeg_.empty() || !fs::exists(kBanco)) {
            GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
        }
        salvato_ = PathFFmpeg;
        PathFFmpeg = ffmpeg_;
        AzzeraCacheLoudness();
        midi_ = cartella_.file("batteria.mid");
        TArrayEventi e;
        AggiungiNote(e, 9, 18, 36, 110);
        for (int32_t k = 0; k < 9; ++k) e.push_back(Nota(k * 960, 9, 49, 120));
        ScriviMidi(midi_, e);
        stem_ = {cartella_.file("brano_ch10.wav"), cartella_.file("brano_ch1.wav"), cartella_.file("brano_ch2.wav")};
        ScriviStem(stem_[1], 300.0, 0.01, 10.0);
        ScriviStem(stem_[2], 500.0, 0.01, 10.0);
        argomenti_ = {"-ni",   "-q", "-g",  "0.6", "-r",     "44100", "-O",
                      "float", "-T", "wav", "-F",  stem_[0], kBanco,  midi_};
        ASSERT_EQ(platform::EseguiProgramma(fluidsynth_, argomenti_).codiceUscita, 0);
        RegistraRenderPiatti(fluidsynth_, argomenti_, midi_, stem_[0]);
        ASSERT_FALSE(RenderPiattiRegistrato().MidiCopia.empty());
        MisuraLoudnessParallela(stem_, lufs_, profili_);
    }
    void TearDown() override {
        PulisciRenderPiatti();
        AzzeraCacheLoudness();
        PathFFmpeg = salvato_;
    }
    // The stems as the balancing hands them: all counted, no static gain, the user's volume at 1.
    std::vector<TStemBilancio> Bilancio(const std::vector<std::string>& stem) const {
        std::vector<TStemBilancio> bilancio(stem.size());
        for (size_t i = 0; i < stem.size(); ++i) {
            bilancio[i].Percorso = stem[i];
            bilancio[i].Profilo = profili_[i];
            bilancio[i].Lufs = lufs_[i];
            bilancio[i].Incluso = true;
        }
        return bilancio;
    }
    bool Regola(bool rock, bool disco) {
        return RegolaPiattiContestuali(Bilancio(stem_), 0, {ffmpeg_, MisuraLoudnessParallela, nullptr, rock, disco},
                                       messaggio_);
    }

    CartellaTest cartella_;
    std::string fluidsynth_, ffmpeg_, salvato_, midi_, messaggio_;
    std::vector<std::string> stem_, argomenti_;
    std::vector<double> lufs_;
    TProfiliLoudness profili_;
};

// The crashes bury the quiet band: their class is cut by the largest step, the stem is
// rebuilt with exactly its length and every temporary file goes.
TEST_F(PiattiContestuali, LoudCrashesAreCutAndTheStemKeepsItsLength) {
    const int64_t campioni = ContaCampioniWav(stem_[0]);
    const std::string prima = LeggiTesto(stem_[0]);
    EXPECT_TRUE(Regola(false, false)) << messaggio_;
    EXPECT_EQ(messaggio_.find("piatti crash: rapporto attacchi "), 0u) << messaggio_;
    EXPECT_NE(
        messaggio_.find("finestre, correzione -6.0 dB; piatti ride: rapporto attacchi 0.0 dB, fascia -24..-12 dB, "
                        "0 finestre, correzione 0.0 dB"),
        std::string::npos)
        << messaggio_;
    EXPECT_NE(LeggiTesto(stem_[0]), prima);
    EXPECT_EQ(ContaCampioniWav(stem_[0]), campioni);
    AzzeraCacheLoudness();
    std::vector<double> lufs;
    TProfiliLoudness profili;
    MisuraLoudnessParallela({stem_[0]}, lufs, profili);
    EXPECT_LT(lufs[0], lufs_[0] - 1.0);
    EXPECT_TRUE(RenderPiattiRegistrato().MidiCopia.empty());
    EXPECT_EQ(FileTemporanei("zor_piatti_"), 0);
}

// The difference of the class renders and the stem is summed in this process when it can sum
// those files as ffmpeg does (float here), and by ffmpeg otherwise (a 24-bit stem), with the
// same verdict.
TEST_F(PiattiContestuali, TheDifferenceIsSummedHereOrByFFmpegWithTheSameVerdict) {
    const std::string registro = cartella_.file("ffmpeg.txt");
    ffmpeg_ = ScriviProgrammaFinto(cartella_.file("bin"), "ffmpeg",
                                   "echo \"$*\" >> '" + registro + "'\nexec '" + ffmpeg_ + "' \"$@\"");
    const std::string originale = cartella_.file("originale.wav");
    fs::copy_file(stem_[0], originale);
    for (const bool ventiquattro : {false, true}) {
        SCOPED_TRACE(ventiquattro ? "24-bit stem" : "float stem");
        fs::remove(registro);
        PulisciRenderPiatti();
        AzzeraCacheLoudness();
        if (ventiquattro) {
            ASSERT_EQ(platform::EseguiProgramma(ffmpeg_, {"-nostdin", "-loglevel", "error", "-y", "-i", originale,
                                                          "-c:a", "pcm_s24le", stem_[0]})
                          .codiceUscita,
                      0);
        } else {
            fs::copy_file(originale, stem_[0], fs::copy_options::overwrite_existing);
        }
        fs::remove(registro);
        RegistraRenderPiatti(fluidsynth_, argomenti_, midi_, stem_[0]);
        MisuraLoudnessParallela(stem_, lufs_, profili_);
        EXPECT_TRUE(Regola(false, false)) << messaggio_;
        EXPECT_NE(messaggio_.find("finestre, correzione -6.0 dB; piatti ride"), std::string::npos) << messaggio_;
        const std::string chiamate = LeggiTesto(registro);
        EXPECT_EQ(chiamate.find("volume=-1[neg]") != std::string::npos, ventiquattro) << chiamate;
    }
}

// In rock mode the kick is measured against the accompaniment too, and the stem stays in the
// mix with each class's difference added back.
TEST_F(PiattiContestuali, RockModeCorrectsTheKickInsideTheStem) {
    const int64_t campioni = ContaCampioniWav(stem_[0]);
    EXPECT_TRUE(Regola(true, false)) << messaggio_;
    EXPECT_NE(messaggio_.find("; rock cassa: rapporto accompagnamento "), std::string::npos) << messaggio_;
    EXPECT_NE(messaggio_.find("; rock rullante: rapporto accompagnamento 0.0 dB, fascia -4..+2 dB, 0 finestre"),
              std::string::npos)
        << messaggio_;
    EXPECT_EQ(ContaCampioniWav(stem_[0]), campioni);
    EXPECT_EQ(FileTemporanei("zor_piatti_"), 0);
}

TEST_F(PiattiContestuali, NothingWithoutTheRegisteredStemOrEnoughHits) {
    const std::string prima = LeggiTesto(stem_[0]);
    const std::string altro = cartella_.file("altro_ch10.wav");
    fs::copy_file(stem_[0], altro);
    std::vector<std::string> stem = stem_;
    stem[0] = altro;
    EXPECT_FALSE(RegolaPiattiContestuali(Bilancio(stem), 0, {ffmpeg_, MisuraLoudnessParallela, nullptr, false, false},
                                         messaggio_));
    EXPECT_TRUE(messaggio_.empty());
    EXPECT_FALSE(RenderPiattiRegistrato().MidiCopia.empty());  // left in place

    TArrayEventi e;
    for (int32_t k = 0; k < 3; ++k) e.push_back(Nota(k * 960, 9, 49, 120));
    for (int32_t k = 0; k < 2; ++k) e.push_back(Nota(k * 960, 9, 51, 120));
    ScriviMidi(RenderPiattiRegistrato().MidiCopia, e);
    EXPECT_FALSE(Regola(false, false));
    EXPECT_TRUE(messaggio_.empty());
    EXPECT_TRUE(RenderPiattiRegistrato().MidiCopia.empty());
    EXPECT_EQ(LeggiTesto(stem_[0]), prima);
}

// A failing renderer, or class renders that do not add up to the stem, are caught into the
// message and the kit stays; the user's stop passes on.
TEST_F(PiattiContestuali, FailuresKeepTheKitAndAStopPassesOn) {
    const std::string prima = LeggiTesto(stem_[0]);
    std::vector<std::string> piuPiano = argomenti_;
    piuPiano[3] = "0.2";
    RegistraRenderPiatti(fluidsynth_, piuPiano, midi_, stem_[0]);
    EXPECT_FALSE(Regola(false, false));
    EXPECT_EQ(messaggio_, "piatti: ricostruzione non abbastanza fedele, kit originale conservato");

    RegistraRenderPiatti("/bin/false", argomenti_, midi_, stem_[0]);
    EXPECT_FALSE(Regola(false, false));
    EXPECT_EQ(messaggio_, "piatti: controllo non applicato, kit originale conservato: Render separato piatti fallito");

    RegistraRenderPiatti(fluidsynth_, argomenti_, midi_, stem_[0]);
    EXPECT_THROW(
        RegolaPiattiContestuali(Bilancio(stem_), 0,
                                {ffmpeg_, MisuraLoudnessParallela, [] { return false; }, false, false}, messaggio_),
        std::runtime_error);
    EXPECT_TRUE(RenderPiattiRegistrato().MidiCopia.empty());
    EXPECT_EQ(LeggiTesto(stem_[0]), prima);
    EXPECT_EQ(FileTemporanei("zor_piatti_"), 0);
}

// The class renders started ahead, beside the channel renders, give the stem the same bytes
// as those rendered when the control asks; ahead renders of another mode are not used, and
// the clean-up removes ahead renders nobody took.
TEST_F(PiattiContestuali, ClassRendersStartedAheadGiveTheSameStem) {
    ASSERT_TRUE(RegolaVolumeAttiva('Y'));
    const std::string originale = cartella_.file("originale.wav");
    fs::copy_file(stem_[0], originale);
    ASSERT_TRUE(Regola(false, false)) << messaggio_;
    const std::string dopo = LeggiTesto(stem_[0]);
    const std::string messaggioDopo = messaggio_;

    fs::copy_file(originale, stem_[0], fs::copy_options::overwrite_existing);
    AzzeraCacheLoudness();
    RegistraRenderPiatti(fluidsynth_, argomenti_, midi_, stem_[0]);
    AnticipaRenderClassiPiatti(midi_);
    EXPECT_GE(FileTemporanei("zor_piatti_g"), 3);  // the class MIDIs; the WAVs come as they render
    ASSERT_TRUE(Regola(false, false)) << messaggio_;
    EXPECT_EQ(LeggiTesto(stem_[0]), dopo);
    EXPECT_EQ(messaggio_, messaggioDopo);
    EXPECT_EQ(FileTemporanei("zor_piatti_"), 0);

    // The control takes the renders started ahead instead of starting its own.
    RegistraRenderPiatti(fluidsynth_, argomenti_, midi_, stem_[0]);
    AnticipaRenderClassiPiatti(midi_);
    std::vector<std::string> avanti;
    for (const auto& voce : fs::directory_iterator(platform::CartellaTemporanea())) {
        const std::string nome = voce.path().filename().string();
        if (nome.starts_with("zor_piatti_g") && voce.path().extension() == ".mid") avanti.push_back(nome);
    }
    TRenderClassi classi;
    RenderClassiPiatti(3, false, nullptr, classi);
    std::sort(avanti.begin(), avanti.end());
    std::vector<std::string> presi;
    for (const std::string& f : classi.Midi) presi.push_back(fs::path(f).filename().string());
    std::sort(presi.begin(), presi.end());
    EXPECT_EQ(presi, avanti);
    for (const auto* lista : {&classi.Midi, &classi.Wav})
        for (const std::string& f : *lista) fs::remove(f);

    AnticipaRenderClassiPiatti(midi_);
    TRenderClassi rock;
    RenderClassiPiatti(5, true, nullptr, rock);
    EXPECT_EQ(rock.Wav.size(), 5u);
    EXPECT_EQ(FileTemporanei("zor_piatti_g"), 10);  // the ahead renders are gone
    for (const auto* lista : {&rock.Midi, &rock.Wav})
        for (const std::string& f : *lista) fs::remove(f);

    AnticipaRenderClassiPiatti(midi_);
    PulisciRenderPiatti();
    EXPECT_EQ(FileTemporanei("zor_piatti_"), 0);
}

}  // namespace
