// The guitar string-noise stem: which channels are analysed, the real fluidsynth render, its
// level against the loudest guitar, the single-channel preview mix.
#include "pipeline/stem_rumori_corde.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "analysis/limita_punte.h"
#include "services/percorsi_programmi.h"
#include "services/log_diagnosi.h"
#include "audio/misure_loudness.h"
#include "audio/picchi_wav.h"
#include "audio/stato_mixer.h"
#include "pipeline/griglia_canali.h"
#include "platform/formato_numeri.h"
#include "soundfonts/sf2_prova.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"
#include "support/wav_builder.h"
#include "services/stato_servizi.h"

namespace {

namespace fs = std::filesystem;
namespace cp = canzone_prova;

const char* const kTimGM = "/usr/share/sounds/sf2/TimGM6mb.sf2";

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

std::vector<std::string> Righe(const std::string& testo) {
    std::vector<std::string> righe;
    std::istringstream s(testo);
    for (std::string riga; std::getline(s, riga);) righe.push_back(riga);
    return righe;
}

// The message of the last log line that contains pezzo; "" when none does.
std::string RigaLog(const std::string& pezzo) {
    std::string trovata;
    for (const std::string& riga : Righe(Leggi(PercorsoLogDiagnosi()))) {
        if (riga.find(pezzo) != std::string::npos) trovata = riga.substr(riga.find("rumori corde"));
    }
    return trovata;
}

// A steel-string guitar (channel 2) that keeps jumping a seventh after a short line, so the
// noise analysis finds a position shift in every bar; optionally a second guitar on channel 4.
std::string Canzone(const std::string& percorso, bool secondaChitarra = false) {
    std::vector<TArrayEventi> tracce;
    tracce.push_back({cp::Tempo(0, 500000)});
    auto chitarra = [](uint8_t canale) {
        TArrayEventi t = {cp::Programma(0, canale, 25)};
        int64_t tick = 0;
        for (int giro = 0; giro < 6; ++giro) {
            for (uint8_t nota : {60, 62, 64, 62, 72}) {
                cp::AggiungiNota(t, tick, 200, canale, static_cast<uint8_t>(nota + canale), 100);
                tick += 240;
            }
            tick += 480;
        }
        return t;
    };
    tracce.push_back(chitarra(1));
    if (secondaChitarra) tracce.push_back(chitarra(3));
    return cp::ScriviCanzone(percorso, tracce);
}

// Polls for up to 15 s: a render started in the background shows itself by its files.
template <typename Condizione>
void AttendiFinche(Condizione condizione) {
    for (int i = 0; i < 3000 && !condizione(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TTestiGriglia Griglia() {
    TTestiGriglia g = GrigliaCanaliIniziale();
    g.Righe[3][2] = "Chitarra acustica (25)";
    return g;
}

class StemRumoriCordeTest : public ::testing::Test {
protected:
    void SetUp() override {
        midi_ = Canzone(dir_.file("Brano.mid"));
        ApriLogDiagnosi(midi_);
        griglia_ = Griglia();
        finestra_.SoundFont = kTimGM;
        finestra_.Motore = 1;
        finestra_.Griglia = &griglia_;
        finestra_.Annulla = &annulla_;
        ReimpostaStatoAudioMixer();
        StatoLimitaPunte.LimitaPunteRapporto.Prendi();
    }
    void TearDown() override {
        ReimpostaStatoServizi();
        ReimpostaStatoAudioMixer();
    }
    bool ProgrammiVeri() const { return fs::exists("/usr/bin/fluidsynth") && fs::exists("/usr/bin/ffmpeg") && fs::exists(kTimGM); }
    std::string StemCorde() const { return dir_.file("Brano_Files/Brano_corde.wav"); }

    // A guitar stem of channel 2: a sine of the given amplitude for four seconds.
    std::string StemChitarra(double ampiezza) const {
        const std::string wav = dir_.file("Brano_ch2.wav");
        ScriviWavFloat(wav, 1, 48000, Sinusoide(440.0, ampiezza, 48000, 4 * 48000));
        return wav;
    }

    CartellaTest dir_;
    std::string midi_;
    TTestiGriglia griglia_;
    std::atomic<bool> annulla_{false};
    TFinestraRumoriCorde finestra_;
};

TEST(MascheraCanaliRumoriCorde, LeavesOutOtherMutedAndSilencedChannels) {
    TTestiGriglia griglia = GrigliaCanaliIniziale();
    griglia.Righe[2 + 5][4] = "Si";  // channel 5 muted
    griglia.Righe[2 + 7][3] = "0";   // channel 7 at volume 0
    griglia.Righe[2 + 8][3] = "-5";
    griglia.Righe[2 + 9][3] = "forte";  // unreadable: 100
    TFinestraRumoriCorde f;
    EXPECT_EQ(MascheraCanaliRumoriCorde(f, -1), 0);
    f.Muto1 = 3;  // 1-based: channel 2
    f.Muto2 = 16;
    f.Griglia = &griglia;
    EXPECT_EQ(MascheraCanaliRumoriCorde(f, -1), (1 << 2) | (1 << 15) | (1 << 5) | (1 << 7) | (1 << 8));
    EXPECT_EQ(MascheraCanaliRumoriCorde(f, 5), 0xFFFF) << "the asked channel is muted itself";
    EXPECT_EQ(MascheraCanaliRumoriCorde(f, 1), static_cast<uint16_t>(~(1 << 1)));

    // With no more than four columns there is no mute column to read.
    griglia.Colonne = 4;
    EXPECT_EQ(MascheraCanaliRumoriCorde(f, -1), (1 << 2) | (1 << 15) | (1 << 7) | (1 << 8));
}

TEST_F(StemRumoriCordeTest, SwitchedOffOnlyMovesThePeakReportToTheLog) {
    StatoLimitaPunte.LimitaPunteRapporto.Accoda("fiati: canale 6 abbassato");
    std::vector<std::string> stem = {"a_ch1.wav"};
    AggiungiStemRumoriCorde(stem, midi_, false, -1, &finestra_);
    EXPECT_EQ(stem, std::vector<std::string>{"a_ch1.wav"});
    EXPECT_NE(Leggi(PercorsoLogDiagnosi()).find("fiati: canale 6 abbassato"), std::string::npos);
    EXPECT_TRUE(StatoLimitaPunte.LimitaPunteRapporto.Prendi().empty());

    // No window, or a cancelled one: nothing either.
    AggiungiStemRumoriCorde(stem, midi_, true, -1, nullptr);
    annulla_ = true;
    AggiungiStemRumoriCorde(stem, midi_, true, -1, &finestra_);
    EXPECT_EQ(stem.size(), 1U);
    EXPECT_FALSE(fs::exists(StemCorde()));
    EXPECT_EQ(RigaLog("rumori corde"), "");
}

TEST_F(StemRumoriCordeTest, NoBankWithFretNoiseStopsWithItsLogLine) {
    // Two presets, neither of them 0:120; and no GM bank beside the test program.
    const std::string banco = dir_.file("Piccolo.sf2");
    ScriviFile(banco, sf2prova::Sf2({{"Piano", 0, 0, {}}, {"Archi", 0, 48, {}}}, {}));
    ASSERT_FALSE(fs::exists(CartelleDipendenze().Eseguibile + "FluidR3 GM.sf2"));
    finestra_.SoundFont = banco;
    std::vector<std::string> stem;
    AggiungiStemRumoriCorde(stem, midi_, true, -1, &finestra_);
    EXPECT_TRUE(stem.empty());
    EXPECT_EQ(RigaLog("preset120"), "rumori corde: nessun banco con preset120 disponibile");
    EXPECT_FALSE(fs::exists(StemCorde()));
}

TEST_F(StemRumoriCordeTest, NothingToAddLogsTheAnalysisAnswer) {
    if (!ProgrammiVeri()) GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
    finestra_.Muto1 = 2;  // the only guitar is muted
    std::vector<std::string> stem;
    AggiungiStemRumoriCorde(stem, midi_, true, -1, &finestra_);
    EXPECT_TRUE(stem.empty());
    EXPECT_EQ(RigaLog("rumori corde"), "rumori corde: no_slide_or_position_change");
    EXPECT_FALSE(fs::exists(StemCorde()));
}

TEST_F(StemRumoriCordeTest, RendersTheSongsNoisesIntoTheirOwnStem) {
    if (!ProgrammiVeri()) GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
    const std::string chitarra = StemChitarra(0.3);
    const std::string basso = dir_.file("Brano_ch3.wav");  // no guitar program: not a reference
    ScriviWavFloat(basso, 1, 48000, Sinusoide(60.0, 0.9, 48000, 4 * 48000));
    std::vector<std::string> stem = {chitarra, basso};
    AggiungiStemRumoriCorde(stem, midi_, true, -1, &finestra_);

    ASSERT_EQ(stem.size(), 3U) << Leggi(PercorsoLogDiagnosi());
    EXPECT_EQ(stem[2], StemCorde());
    double riferimento = 0.0;
    ASSERT_TRUE(MisuraLoudnessSegmento("/usr/bin/ffmpeg", chitarra, 0, 0, riferimento));
    EXPECT_EQ(RigaLog("rumori corde: chitarra"),
              "rumori corde: chitarra Brano_ch2.wav " + platform::FormatFloat("0.0", riferimento) + " LUFS");
    EXPECT_EQ(RigaLog("Brano_ch3"), "");
    EXPECT_NE(RigaLog("riferimento chitarra"), "");
    const double picco = MisuraPiccoWav(StemCorde());
    EXPECT_GT(picco, 0.0005);
    EXPECT_LE(picco, 0.9 + 1e-4);
    EXPECT_EQ(RigaLog("gesti ("), "rumori corde: 6 gesti (0 espliciti, 6 spostamenti melodici, 0 cambi di accordo, "
                                  "0 passi di basso), WAV separato, TimGM6mb.sf2");
}

// The stem is a product of the song: it is rendered into the song folder, made when missing,
// and never into the folder the song lies in (the user's music folder).
TEST_F(StemRumoriCordeTest, RendersIntoTheSongFolderNeverBesideTheSong) {
    if (!ProgrammiVeri()) GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
    struct Caso {
        const char* midi;
        const char* stem;
    };
    const Caso casi[] = {
        {"Musica/Ballata.mid", "Musica/Ballata_Files/Ballata_corde.wav"},
        // A song kept inside a song folder has that folder as its own.
        {"Musica/Ballata_Files/Ballata_2.mid", "Musica/Ballata_Files/Ballata_2_corde.wav"},
    };
    const std::string registro = dir_.file("chiamate.txt");
    PathFluidsynth = ScriviProgrammaFinto(dir_.file("bin"), "fluidsynth",
                                          "echo \"$*\" > '" + registro + "'\nexec /usr/bin/fluidsynth \"$@\"");
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.midi);
        const std::string midi = dir_.file(caso.midi);
        fs::create_directories(fs::path(midi).parent_path());
        Canzone(midi);
        std::vector<std::string> stem;
        AggiungiStemRumoriCorde(stem, midi, true, -1, &finestra_);
        ASSERT_EQ(stem, std::vector<std::string>{dir_.file(caso.stem)}) << Leggi(PercorsoLogDiagnosi());
        EXPECT_NE(Leggi(registro).find(" -F " + dir_.file(caso.stem) + " "), std::string::npos) << Leggi(registro);
        for (const auto& voce : fs::directory_iterator(dir_.file("Musica"))) {
            EXPECT_FALSE(voce.path().string().ends_with("_corde.wav")) << voce.path();
        }
    }
}

// Started before the channel stems exist, as the per-channel engines do: the render runs at
// once, and the level follows the guitar stem that is there when it completes.
TEST_F(StemRumoriCordeTest, StartedEarlyItRendersAtOnceAndLevelsAgainstTheFinishedStems) {
    if (!ProgrammiVeri()) GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
    const std::string registro = dir_.file("avviato.txt");
    PathFluidsynth = ScriviProgrammaFinto(dir_.file("bin"), "fluidsynth",
                                          "touch '" + registro + "'\nexec /usr/bin/fluidsynth \"$@\"");
    TStemRumoriCorde rumori(midi_, true, -1, &finestra_);
    AttendiFinche([&] { return fs::exists(registro); });
    EXPECT_TRUE(fs::exists(registro)) << "the render starts before Completa";
    EXPECT_EQ(RigaLog("rumori corde"), "") << "the log lines wait for Completa";

    const std::string chitarra = StemChitarra(0.3);
    std::vector<std::string> stem = {chitarra};
    rumori.Completa(stem);
    ASSERT_EQ(stem, (std::vector<std::string>{chitarra, StemCorde()})) << Leggi(PercorsoLogDiagnosi());
    double riferimento = 0.0;
    ASSERT_TRUE(MisuraLoudnessSegmento("/usr/bin/ffmpeg", chitarra, 0, 0, riferimento));
    EXPECT_EQ(RigaLog("rumori corde: chitarra"),
              "rumori corde: chitarra Brano_ch2.wav " + platform::FormatFloat("0.0", riferimento) + " LUFS");
    EXPECT_NE(RigaLog("gesti ("), "");
}

// A job that ends before the mix (a cancel, no channel rendered) drops the noise stem
// unfinished: its render is stopped and nothing it made is left.
TEST_F(StemRumoriCordeTest, DroppedUnfinishedItStopsItsRenderAndLeavesNothing) {
    if (!ProgrammiVeri()) GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
    // Writes its -F file, notes its pid and the MIDI it was given, and never ends by itself.
    const std::string nota = dir_.file("nota.txt");
    PathFluidsynth = ScriviProgrammaFinto(dir_.file("bin"), "fluidsynth",
                                          "prima=''\nfor a in \"$@\"; do [ \"$prima\" = -F ] && echo x > \"$a\"; "
                                          "prima=\"$a\"; done\necho \"$$ $prima\" > '" + nota + "'\nexec sleep 60");
    {
        TStemRumoriCorde rumori(midi_, true, -1, &finestra_);
        AttendiFinche([&] { return !Leggi(nota).empty(); });
        ASSERT_TRUE(fs::exists(StemCorde()));
    }
    std::istringstream letto(Leggi(nota));
    pid_t pid = 0;
    std::string midiRumori;
    ASSERT_TRUE(letto >> pid >> midiRumori);
    EXPECT_NE(::kill(pid, 0), 0) << "the render is stopped";
    EXPECT_FALSE(fs::exists(StemCorde()));
    EXPECT_FALSE(fs::exists(midiRumori));
    EXPECT_EQ(RigaLog("rumori corde"), "");
}

// The render's own output replaced by a known signal, so the level step can be checked.
TEST_F(StemRumoriCordeTest, LevelsSixDecibelsUnderTheLoudestGuitarWithThePeakAtMost09) {
    if (!ProgrammiVeri()) GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
    const std::string noto = dir_.file("noto.wav");
    PathFluidsynth = ScriviProgrammaFinto(dir_.file("bin"), "fluidsynth",
                                          "/usr/bin/fluidsynth \"$@\"; rc=$?; prima=''\n"
                                          "for a in \"$@\"; do [ \"$prima\" = -F ] && cp '" + noto + "' \"$a\"; prima=\"$a\"; done\n"
                                          "exit $rc");
    const std::string chitarra = StemChitarra(0.3);
    double riferimento = 0.0;
    ASSERT_TRUE(MisuraLoudnessSegmento("/usr/bin/ffmpeg", chitarra, 0, 0, riferimento));

    // A steady tone far under the guitar: raised to exactly 6 dB under it.
    ScriviWavFloat(noto, 1, 48000, Sinusoide(1000.0, 0.02, 48000, 4 * 48000));
    std::vector<std::string> stem = {chitarra};
    AggiungiStemRumoriCorde(stem, midi_, true, -1, &finestra_);
    ASSERT_EQ(stem.size(), 2U) << Leggi(PercorsoLogDiagnosi());
    double dopo = 0.0;
    ASSERT_TRUE(MisuraLoudnessSegmento("/usr/bin/ffmpeg", StemCorde(), 0, 0, dopo));
    EXPECT_NEAR(dopo, riferimento - 6.0, 0.15) << Leggi(PercorsoLogDiagnosi());
    EXPECT_NE(RigaLog("riferimento chitarra").find(", obiettivo -6.0 dB, guadagno "), std::string::npos);

    // Clicks of 0.2 every 10 ms: far too quiet, but the peak may rise only to 0.9,
    // 20 x log10(0.9 / 0.2) = 13.1 dB.
    std::vector<double> clic(4 * 48000, 0.0);
    for (size_t i = 0; i < clic.size(); i += 480) clic[i] = 0.2;
    ScriviWavFloat(noto, 1, 48000, clic);
    stem = {chitarra};
    AggiungiStemRumoriCorde(stem, midi_, true, -1, &finestra_);
    ASSERT_EQ(stem.size(), 2U);
    EXPECT_NEAR(MisuraPiccoWav(StemCorde()), 0.9, 1e-4);
    const std::string livello = RigaLog("riferimento chitarra");
    EXPECT_EQ(livello.substr(livello.find("guadagno")), "guadagno 13.1 dB") << livello;
}

TEST_F(StemRumoriCordeTest, WithoutAGuitarStemTheLevelStaysAndTheEngineSetsTheSynthGain) {
    if (!ProgrammiVeri()) GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
    // A fluidsynth that records its command line and then renders for real.
    const std::string registro = dir_.file("chiamate.txt");
    PathFluidsynth = ScriviProgrammaFinto(dir_.file("bin"), "fluidsynth",
                                          "echo \"$*\" >> '" + registro + "'\nexec /usr/bin/fluidsynth \"$@\"");
    for (int32_t motore : {0, 2}) {
        finestra_.Motore = motore;
        std::vector<std::string> stem;
        AggiungiStemRumoriCorde(stem, midi_, true, -1, &finestra_);
        ASSERT_EQ(stem, std::vector<std::string>{StemCorde()}) << Leggi(PercorsoLogDiagnosi());
        EXPECT_GT(MisuraPiccoWav(StemCorde()), 0.0005);
    }
    const std::vector<std::string> chiamate = Righe(Leggi(registro));
    ASSERT_EQ(chiamate.size(), 2U);
    const std::string coda = " -r 48000 -F " + StemCorde() + " " + kTimGM + " ";
    EXPECT_EQ(chiamate[0].rfind("-ni -o synth.reverb.active=yes -C 0 -g 0.25" + coda, 0), 0U) << chiamate[0];
    EXPECT_EQ(chiamate[1].rfind("-ni -o synth.reverb.active=yes -C 0 -g 0.4" + coda, 0), 0U) << chiamate[1];
    const std::string midiRumori = chiamate[0].substr(chiamate[0].rfind(' ') + 1);
    EXPECT_NE(midiRumori.find("zor_corde_"), std::string::npos);
    EXPECT_FALSE(fs::exists(midiRumori)) << "the noise MIDI is deleted";
    EXPECT_EQ(RigaLog("livello invariato"),
              "rumori corde: nessuna chitarra di riferimento nella lista, livello invariato");
}

TEST_F(StemRumoriCordeTest, APreviewWindowRendersTheCutCopy) {
    if (!ProgrammiVeri()) GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
    const std::string registro = dir_.file("chiamate.txt");
    PathFluidsynth = ScriviProgrammaFinto(dir_.file("bin"), "fluidsynth",
                                          "echo \"$*\" >> '" + registro + "'\nexec /usr/bin/fluidsynth \"$@\"");
    StatoAudioMixer.Anteprima.PreFinestraSec = 2;
    std::vector<std::string> stem;
    AggiungiStemRumoriCorde(stem, midi_, true, -1, &finestra_);
    ASSERT_EQ(stem.size(), 1U);
    const std::string chiamata = Leggi(registro);
    EXPECT_NE(chiamata.find(".mid_cut.mid"), std::string::npos) << chiamata;
    const std::string tagliato = chiamata.substr(chiamata.rfind(' ') + 1);
    EXPECT_FALSE(fs::exists(tagliato.substr(0, tagliato.size() - 1)));
}

TEST_F(StemRumoriCordeTest, ChannelPreviewMixesTheNoiseInOnlyWhenThereIsSome) {
    if (!ProgrammiVeri()) GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
    const std::string anteprima = dir_.file("anteprima.wav");
    const std::vector<double> silenzio = Costante(0.0, 6 * 48000, 2);

    // Channel 1 has no notes at all: the preview stays as it was.
    ScriviWavFloat(anteprima, 2, 48000, silenzio);
    const std::string primaBytes = Leggi(anteprima);
    MixaCordeNelBrano(anteprima, midi_, true, 0, &finestra_);
    EXPECT_EQ(Leggi(anteprima), primaBytes);

    // The guitar's own channel: its noises land in the preview, now 16-bit.
    MixaCordeNelBrano(anteprima, midi_, true, 1, &finestra_);
    EXPECT_GT(MisuraPiccoWav(anteprima), 0.0005);
    EXPECT_EQ(Leggi(anteprima).substr(34, 2), std::string("\x10\x00", 2)) << "16 bits per sample";
    EXPECT_FALSE(fs::exists(anteprima + "_mixcorde.wav"));
    EXPECT_FALSE(fs::exists(StemCorde()));
}

}  // namespace
