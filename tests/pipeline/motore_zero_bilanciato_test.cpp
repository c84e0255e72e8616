// Engine 0's balanced render: part renders side by side, the stems step, the ffmpeg sums,
// the accompaniment reference, the fallback and every way a run can fail.
#include "pipeline/motore_zero_bilanciato.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "services/percorsi_programmi.h"
#include "services/log_diagnosi.h"
#include "analysis/stonature.h"
#include "audio/stato_mixer.h"
#include "audio/wav.h"
#include "balance/cache_loudness.h"
#include "balance/misura_loudness_stem.h"
#include "balance/registro_piatti.h"
#include "balance/registro_render.h"
#include "platform/cartella_temp.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"
#include "support/wav_builder.h"

namespace {

namespace fs = std::filesystem;
namespace cp = canzone_prova;

// Fixed paths of the real programs and sound bank. Tests that need them skip when they are
// missing, and the wrapper scripts below hand over to the same two programs.
const char* const kTimGM = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const char* const kFluidsynth = "/usr/bin/fluidsynth";
const char* const kFFmpeg = "/usr/bin/ffmpeg";

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

// An empty text gives no lines, and a last line without a newline still counts.
std::vector<std::string> Righe(const std::string& testo) {
    std::vector<std::string> righe;
    std::istringstream s(testo);
    for (std::string riga; std::getline(s, riga);) righe.push_back(riga);
    return righe;
}

// A song of one-second notes on the given channels (0-based), program 0 except the drums.
std::string Canzone(const std::string& percorso, const std::vector<uint8_t>& canali, uint8_t nota = 60) {
    std::vector<TArrayEventi> tracce = {{cp::Tempo(0, 500000)}};
    for (uint8_t c : canali) {
        // Channel 2 takes program 48, so its part sounds different from the program 0 of the
        // others.
        TArrayEventi t = {cp::Programma(0, c, c == 2 ? 48 : 0)};
        // The notes start at ticks 0, 480 and 960 and last 400, which leaves a gap of 80 ticks. On
        // the drum channel 9 key 38 repeats, while elsewhere the key climbs: from 60 it plays 60,
        // 61 and 62.
        for (int i = 0; i < 3; ++i) cp::AggiungiNota(t, i * 480, 400, c, static_cast<uint8_t>(c == 9 ? 38 : nota + i), 100);
        tracce.push_back(t);
    }
    return cp::ScriviCanzone(percorso, tracce);
}

// A song whose only note-on has velocity 0.
std::string CanzoneMuta(const std::string& percorso) {
    // MIDI reads a note-on of velocity 0 as a note-off, so the file holds note events but nothing
    // that sounds.
    return cp::ScriviCanzone(percorso, {{cp::Tempo(0, 500000)}, {Nota(0, 0, 60, 0), cp::Spenta(480, 0, 60)}});
}

// Tests compare this count before and after a run, since the temporary folder is shared and may
// already hold folders with this prefix.
size_t CartelleCorsa() { return cp::FileTempCon(platform::CartellaTemporanea(), "zor_zero_audio_"); }

// Sample-wise sum of the files, as long as the longest.
std::vector<double> SommaCampioni(const std::vector<std::string>& wav) {
    std::vector<double> somma;
    for (const std::string& w : wav) {
        const std::vector<double> c = LeggiTuttiCampioni(w);
        // Shorter files count as silence past their end. Samples are added by interleaved index,
        // so the files must agree in channel count and rate for the sum to mean anything.
        if (c.size() > somma.size()) somma.resize(c.size(), 0.0);
        for (size_t i = 0; i < c.size(); ++i) somma[i] += c[i];
    }
    return somma;
}

double ScartoMassimo(const std::vector<double>& a, const std::vector<double>& b) {
    // Different lengths return a huge value, so they fail any tolerance instead of passing on the
    // part they have in common.
    if (a.size() != b.size()) return 1e9;
    double scarto = 0.0;
    for (size_t i = 0; i < a.size(); ++i) scarto = std::max(scarto, std::abs(a[i] - b[i]));
    return scarto;
}

// Bits per sample of a WAV with its "fmt " chunk first.
uint16_t BitWav(const std::string& wav) {
    const std::string b = Leggi(wav);
    // The field lies 14 bytes into the chunk's data: 12 bytes of RIFF header, 8 of chunk header
    // and 14 make offset 34, low byte first. Each char goes through uint8_t because a signed one
    // above 127 would spread its sign over the high byte. A file too short to hold the field gives
    // 0.
    return b.size() < 36 ? 0 : static_cast<uint16_t>(static_cast<uint8_t>(b[34]) | (static_cast<uint8_t>(b[35]) << 8));
}

// Zeroes the first `byte` bytes of the WAV's samples in place, its size and time kept, so
// that only a measure taken before still finds its sound.
void AzzeraTenendoLaChiave(const std::string& wav, size_t byte) {
    const fs::file_time_type ora = fs::last_write_time(wav);
    {
        // Opening for both reading and writing keeps the existing content; opening for writing
        // alone would truncate the file.
        std::fstream f(wav, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(TWav(wav).InizioDati()));
        const std::string zeri(byte, '\0');
        // The count must not exceed the sample data, or the write would run past it and could
        // change the size that has to stay the same.
        f.write(zeri.data(), static_cast<std::streamsize>(zeri.size()));
    }
    // The time is put back only after the block above has closed the stream, because the buffered
    // zeros reach the file at the close and would set a new time.
    fs::last_write_time(wav, ora);
}

// Every program of the "inizio <pid> ..." lines has gone.
void NessunoInEsecuzione(const std::vector<std::string>& righe, const std::string& cosa) {
    // Takes start lines only: position 7 is just after "inizio ", and stol stops at the space that
    // follows the pid.
    for (const std::string& r : righe) {
        const pid_t pid = static_cast<pid_t>(std::stol(r.substr(7)));
        // Signal 0 sends nothing and only asks whether the process exists. An ended child that
        // nobody has waited for still exists, so this also requires the run to have collected its
        // programs.
        EXPECT_NE(kill(pid, 0), 0) << cosa << " " << pid << " still running";
    }
}

class MotoreZeroBilanciatoTest : public ::testing::Test {
protected:
    // Part and cymbal registries outlive a single render, so they are emptied on both sides of a
    // test; an entry left by an earlier one could otherwise satisfy a check here.
    void SetUp() override {
        PulisciRenderParti();
        PulisciRenderPiatti();
        uscita_ = dir_.file("brano.wav");
    }
    void TearDown() override {
        PulisciRenderParti();
        PulisciRenderPiatti();
        ReimpostaStatoAudioMixer();
    }
    bool ProgrammiVeri() const { return fs::exists(kFluidsynth) && fs::exists(kFFmpeg) && fs::exists(kTimGM); }

    TComandoRender Comando(const std::string& eseguibile, const std::string& midi,
                           const std::string& banco = kTimGM) const {
        // The output follows -F, and the bank and the MIDI come last. The balanced render derives
        // its part commands from this layout, which the tests on part parameters check.
        return {eseguibile, {"-F", uscita_, "-n", "-i", "-r", "48000", "-g", "0.3", "-o", "synth.reverb.active=no",
                             "-o", "synth.chorus.active=no", banco, midi}};
    }

    // A stand-in renderer: appends "<start|end> <pid> <args>" to the register, runs corpo,
    // and writes a short 16-bit WAV to the file after -F unless corpo exits first.
    std::string Finto(const std::string& nome, const std::string& corpo = "") {
        const std::string wav = dir_.file("parte.wav");
        if (!fs::exists(wav)) ScriviWavProva(wav, TFormatoWavProva{}, Sinusoide(220.0, 0.1, 48000, 4800, 2));
        // The loop remembers the previous argument and copies the WAV to the one that follows -F,
        // as the real renderer would write it. A `corpo` that exits, or a run that is killed,
        // leaves a start line without its end line, which is how tests tell finished renders from
        // stopped ones.
        return ScriviProgrammaFinto(dir_.file("bin"), nome,
                                    "echo \"inizio $$ $*\" >> '" + registro_ + "'\n" + corpo +
                                        "\nprima=''\nfor a in \"$@\"; do [ \"$prima\" = -F ] && cp '" + wav +
                                        "' \"$a\"; prima=\"$a\"; done\necho \"fine $$\" >> '" + registro_ + "'");
    }

    std::vector<std::string> Chiamate() const {
        std::vector<std::string> inizi;
        for (const std::string& r : Righe(Leggi(registro_))) {
            // The search from position 7 finds the space after the pid, so "inizio 123 -F x" gives
            // "-F x". Dropping the pid lets a test compare whole command lines.
            if (r.rfind("inizio ", 0) == 0) inizi.push_back(r.substr(r.find(' ', 7) + 1));
        }
        return inizi;
    }

    // The most renders the register shows running at once.
    int MassimoInsieme() const {
        int ora = 0, massimo = 0;
        for (const std::string& r : Righe(Leggi(registro_))) {
            // A start adds one and any other line takes one away, so start, start, end, start
            // gives a peak of 2. The register must hold an end for each run that is over; a killed
            // render would keep the count raised.
            ora += r.rfind("inizio ", 0) == 0 ? 1 : -1;
            massimo = std::max(massimo, ora);
        }
        return massimo;
    }

    // Runs the balanced render and expects it to end in the user's cancel.
    static void Annullata(const std::function<void()>& corsa) {
        // Another type of exception is not caught here and reaches the test framework, so a run
        // that fails for a different reason does not pass as cancelled.
        try {
            corsa();
            ADD_FAILURE() << "no exception";
        } catch (const EBilanciamentoAnnullato& e) {
            EXPECT_STREQ(e.what(), "Bilanciamento audio annullato");
        }
    }

    CartellaTest dir_;
    std::string uscita_;
    // Its initialiser uses dir_, so it has to stay declared after it.
    std::string registro_ = dir_.file("registro.txt");
};

TEST_F(MotoreZeroBilanciatoTest, ACommandWithoutItsOutputFailsAtOnce) {
    const size_t prima = CartelleCorsa();
    // The two commands lack an output in different ways: one has no -F at all, the other ends with
    // -F and has nothing after it.
    for (const std::vector<std::string>& parametri :
         {std::vector<std::string>{"-n", kTimGM, "brano.mid"}, std::vector<std::string>{kTimGM, "brano.mid", "-F"}}) {
        // A value from before the call shows that the result is cleared even when the call throws.
        std::string riferimento = "vecchio";
        try {
            // After the command come the shadow MIDI, ffmpeg, the 0-based guide channel, the stems
            // step, the pump, the cancel check, the reference path handed back and the number of
            // render slots. A guide of -1 asks for no reference.
            RenderizzaZeroBilanciato({kFluidsynth, parametri}, "", kFFmpeg, 0, {}, {}, {}, riferimento, 4, "");
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Parametri rendering audio incompleti");
        }
        EXPECT_EQ(riferimento, "");
    }
    EXPECT_EQ(CartelleCorsa(), prima);
}

TEST_F(MotoreZeroBilanciatoTest, RendersEachPartSumsTheStemsAndLeavesTheGuideOutOfTheReference) {
    if (!ProgrammiVeri()) GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
    const std::string midi = Canzone(dir_.file("brano.mid"), {0, 9});
    // With the main song on channels 0 and 9, this covers the three kinds of stem: channel 0 is in
    // both files, 2 only among the shadows and 9 only in the song.
    const std::string ombra = Canzone(dir_.file("ombre.mid"), {0, 2}, 67);
    const size_t prima = CartelleCorsa();

    std::vector<std::string> visti;
    std::vector<std::string> copie;
    auto suStem = [&](const std::vector<std::string>& stem) {
        visti = stem;
        for (const std::string& s : stem) {
            ASSERT_GT(fs::file_size(s), 44U) << s;
            // Copies are taken inside the step because the run's folder is gone by the time the
            // call returns.
            copie.push_back(dir_.file("copia_" + fs::path(s).filename().string()));
            fs::copy_file(s, copie.back());
        }
        // The step may rewrite a stem; the sum takes it as it is then.
        ScriviWavFloat(stem[2], 2, 48000, Costante(0.0, 4800, 2));
        // The copy is refreshed with the silence just written, so the expected sums below use what
        // the render really had to add. That stem is now only 4800 frames long, so the sums also
        // cover inputs of unequal length.
        fs::copy_file(stem[2], copie.back(), fs::copy_options::overwrite_existing);
    };
    int pompe = 0;
    std::string riferimento;
    RenderizzaZeroBilanciato(Comando(kFluidsynth, midi), ombra, kFFmpeg, 0, suStem, [&] { ++pompe; },
                             [] { return false; }, riferimento, 8, "");

    ASSERT_EQ(visti.size(), 3U);
    const std::string cartella = fs::path(visti[0]).parent_path().string();
    EXPECT_NE(cartella.find("zor_zero_audio_"), std::string::npos);
    // File names count channels from 1 and the stems come in channel order, so channel 9 is last
    // as ch10.
    EXPECT_EQ(fs::path(visti[0]).filename(), "audio_ch1.wav");
    EXPECT_EQ(fs::path(visti[1]).filename(), "audio_ch3.wav");
    EXPECT_EQ(fs::path(visti[2]).filename(), "audio_ch10.wav");
    EXPECT_GT(pompe, 0);

    EXPECT_EQ(BitWav(uscita_), 32) << "32-bit float";
    // The tolerance leaves room only for float rounding between the two ways of summing.
    EXPECT_LT(ScartoMassimo(LeggiTuttiCampioni(uscita_), SommaCampioni(copie)), 1e-6);
    ASSERT_NE(riferimento, "");
    EXPECT_EQ(fs::path(riferimento).filename().string().rfind("zor_zero_riferimento_", 0), 0U);
    // Guide 0 is the ch1 stem, so the reference is the sum of the other two.
    EXPECT_LT(ScartoMassimo(LeggiTuttiCampioni(riferimento), SommaCampioni({copie[1], copie[2]})), 1e-6);
    // The reference lies outside the run's folder and belongs to the caller, who has to delete it.
    fs::remove(riferimento);

    // The doubled channel is its two renders summed: louder than the shadow-only one alone.
    const std::vector<double> doppio = LeggiTuttiCampioni(copie[0]);
    EXPECT_GT(*std::max_element(doppio.begin(), doppio.end()), 0.01);

    // Registries: the drum render and the main part, not the shadow-only part.
    EXPECT_EQ(RenderPiattiRegistrato().Wav, cartella + "/audio_ch10.wav");
    // The registry still answers after the run, with the stem's path as key, although the folder
    // in that path no longer exists.
    const TRenderParte* parte = CercaRenderParte(cartella + "/audio_ch1.wav");
    ASSERT_NE(parte, nullptr);
    EXPECT_TRUE(parte->Utilizzabile);
    EXPECT_TRUE(parte->MotoreZero);
    EXPECT_EQ(parte->Canale, 0);
    EXPECT_EQ(CercaRenderParte(cartella + "/audio_ch3.wav"), nullptr);
    EXPECT_EQ(CercaRenderParte(cartella + "/audio_ch10.wav"), nullptr);
    const std::vector<std::string>& p = parte->Parametri;
    // The last parameter is the part's own MIDI, a temporary name that is not compared. The three
    // before it show that the single-core option was added just ahead of the bank, after the
    // caller's options.
    ASSERT_GE(p.size(), 4U);
    EXPECT_EQ(std::vector<std::string>(p.end() - 4, p.end() - 1),
              (std::vector<std::string>{"-o", "synth.cpu-cores=1", kTimGM}));

    EXPECT_FALSE(fs::exists(cartella));
    EXPECT_EQ(CartelleCorsa(), prima);
}

// Given the song, the drum part's cymbal class renders start as soon as the part is
// rendered, so the balancing step already finds them; without it none start.
TEST_F(MotoreZeroBilanciatoTest, TheDrumPartStartsItsCymbalClassRendersAhead) {
    if (!ProgrammiVeri()) GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
    std::vector<TArrayEventi> tracce = {{cp::Tempo(0, 500000)}, {cp::Programma(0, 0, 0)}, {}};
    for (int i = 0; i < 6; ++i) {
        cp::AggiungiNota(tracce[1], i * 480, 400, 0, static_cast<uint8_t>(60 + i), 100);
        // Key 49 is a crash cymbal in General MIDI; the six strokes give the cymbal renders
        // something to work on.
        cp::AggiungiNota(tracce[2], i * 480, 400, 9, 49, 120);
    }
    const std::string midi = cp::ScriviCanzone(dir_.file("brano.mid"), tracce);
    // The same render runs twice, first with the song's path as last argument and then with an
    // empty one, so the difference in the count comes from that argument alone.
    for (const std::string& brano : {midi, std::string()}) {
        size_t avanti = 0;
        // The class MIDIs: their WAVs appear as the renders go, sooner or later.
        const auto suStem = [&avanti](const std::vector<std::string>&) {
            avanti = 0;
            // The folder is scanned during the stems step, because the class renders must already
            // have begun by then; a look after the call could not tell when they started.
            for (const auto& voce : fs::directory_iterator(platform::CartellaTemporanea())) {
                const fs::path& f = voce.path();
                avanti += f.filename().string().starts_with("zor_piatti_g") && f.extension() == ".mid";
            }
        };
        std::string riferimento;
        RenderizzaZeroBilanciato(Comando(kFluidsynth, midi), "", kFFmpeg, -1, suStem, {}, [] { return false; },
                                 riferimento, 4, "", brano);
        // Giving the song yields three class files.
        EXPECT_EQ(avanti, brano.empty() ? 0U : 3U) << "song given: " << !brano.empty();
        // Cleaning up must remove every cymbal file, and it also lets the second round start
        // counting from zero.
        PulisciRenderPiatti();
        EXPECT_EQ(cp::FileTempCon(platform::CartellaTemporanea(), "zor_piatti_"), 0U);
    }
}

// The class renders need only the drum part's MIDI and command: with a slot for every part
// they start while the drum part still renders; with fewer slots than parts only once it has
// rendered, so that they never take the processor a part waits for.
TEST_F(MotoreZeroBilanciatoTest, WithASlotForEveryPartTheCymbalClassesRenderBesideTheDrumPart) {
    if (!fs::exists(kFFmpeg)) GTEST_SKIP() << "ffmpeg missing";
    std::vector<TArrayEventi> tracce = {{cp::Tempo(0, 500000)}, {cp::Programma(0, 0, 0)}, {}};
    for (int i = 0; i < 6; ++i) {
        cp::AggiungiNota(tracce[1], i * 480, 400, 0, static_cast<uint8_t>(60 + i), 100);
        cp::AggiungiNota(tracce[2], i * 480, 400, 9, 49, 120);
    }
    const std::string midi = cp::ScriviCanzone(dir_.file("brano.mid"), tracce);
    // Only the drum part sleeps for a second, which holds open a window in which the class renders
    // can start before it ends.
    const std::string finto = Finto("fluidsynth", "case \"$*\" in *main_ch10.wav*) sleep 1;; esac");
    // The song has two parts, so 4 slots leave room beside them, while 1 slot is fewer than the
    // parts.
    for (const int32_t slot : {4, 1}) {
        SCOPED_TRACE(std::to_string(slot) + " slots for 2 parts");
        fs::remove(registro_);
        std::string riferimento;
        RenderizzaZeroBilanciato(Comando(finto, midi), "", kFFmpeg, -1, {}, {}, [] { return false; }, riferimento,
                                 slot, "", midi);
        // The class renders may still be on their way to their first line.
        std::vector<std::string> righe;
        // Captured by reference, so each call counts the lines most recently read into righe.
        const auto classi = [&righe] {
            return std::count_if(righe.begin(), righe.end(), [](const std::string& r) {
                return r.starts_with("inizio ") && r.find("zor_piatti_g") != std::string::npos;
            });
        };
        // The comma expression rereads the register before each count. The loop gives up after 500
        // waits of 10 ms, about five seconds, and the ASSERT below then reports what was there.
        for (int attese = 0; attese < 500 && (righe = Righe(Leggi(registro_)), classi() < 3); ++attese)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(classi(), 3) << Leggi(registro_);
        const auto batteria = std::find_if(righe.begin(), righe.end(), [](const std::string& r) {
            return r.starts_with("inizio ") && r.find("/main_ch10.wav ") != std::string::npos;
        });
        ASSERT_NE(batteria, righe.end());
        // Cuts the digits between position 7 and the next space: in "inizio 123 -F" that space is
        // at 10, so three characters are taken.
        const std::string pid = batteria->substr(7, batteria->find(' ', 7) - 7);
        const auto fine = std::find(righe.begin(), righe.end(), "fine " + pid);
        const auto primaClasse = std::find_if(righe.begin(), righe.end(), [](const std::string& r) {
            return r.find("zor_piatti_g") != std::string::npos;
        });
        ASSERT_NE(fine, righe.end());
        // Both iterators point into the same list, and programs append to the register as they go,
        // so a lower position means an earlier moment. With one slot, the first class line must
        // come after the drum part's end.
        EXPECT_EQ(primaClasse < fine, slot == 4) << Leggi(registro_);
        // Stops the class renders of this round from leaking into the next, which deletes and
        // refills the same register.
        PulisciRenderPiatti();
    }
}

// The parts that become their stems as they are were measured while the others rendered: the
// stems step finds those measures, and takes them over even when it changed a stem's samples
// in place under the same size and time.
TEST_F(MotoreZeroBilanciatoTest, PartsThatBecomeStemsAreMeasuredWhileTheOthersRender) {
    if (!ProgrammiVeri()) GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
    // Starting from an empty cache, a measure found during the step can only have been made by
    // this run.
    AzzeraCacheLoudness();
    const std::string midi = Canzone(dir_.file("brano.mid"), {0, 1});
    std::vector<double> presa;
    std::vector<double> prima;
    const auto suStem = [&](const std::vector<std::string>& stem) {
        TProfiliLoudness profili;
        ASSERT_EQ(stem.size(), 2U);
        const std::string copia = dir_.file("copia.wav");
        fs::copy_file(stem[0], copia);
        // The copy has another path and is measured before the stem is altered, so it gives the
        // true loudness of the untouched samples.
        MisuraLoudnessParallela({copia}, prima, profili);
        // Half of the samples become silence behind an unchanged size and time. A fresh measure
        // would differ from the copy's, so the equality checked below proves that the earlier
        // measure was reused.
        AzzeraTenendoLaChiave(stem[0], static_cast<size_t>(TWav(stem[0]).ByteDati()) / 2);
        MisuraLoudnessParallela(stem, presa, profili);
    };
    std::string riferimento;
    RenderizzaZeroBilanciato(Comando(kFluidsynth, midi), "", kFFmpeg, -1, suStem, {}, [] { return false; },
                             riferimento, 8, "");
    ASSERT_EQ(presa.size(), 2U);
    EXPECT_EQ(presa[0], prima[0]);
    // The cached figures no longer match any sound on disk, so they are dropped before another
    // test runs.
    AzzeraCacheLoudness();
}

// A channel with a shadow part gets its stem from the two parts' sum, which is measured as soon
// as it is made: the balancing takes that measure over, as long as the file is the one measured.
TEST_F(MotoreZeroBilanciatoTest, ADoubledChannelsSumIsMeasuredBeforeItBecomesItsStem) {
    if (!ProgrammiVeri()) GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
    AzzeraCacheLoudness();
    const std::string midi = Canzone(dir_.file("brano.mid"), {0});
    // The shadow plays the same single channel as the song, from key 67 instead of 60, so the two
    // renders must merge into one stem.
    const std::string ombra = Canzone(dir_.file("ombre.mid"), {0}, 67);
    std::vector<double> presa;
    std::vector<double> prima;
    const auto suStem = [&](const std::vector<std::string>& stem) {
        TProfiliLoudness profili;
        ASSERT_EQ(stem.size(), 1U);
        EXPECT_EQ(fs::path(stem[0]).filename(), "audio_ch1.wav");
        // By the time the step runs, both renders that went into the sum are gone and only the
        // finished stem remains.
        EXPECT_FALSE(fs::exists(fs::path(stem[0]).parent_path() / "main_ch1.wav"));
        EXPECT_FALSE(fs::exists(fs::path(stem[0]).parent_path() / "shadow_ch1.wav"));
        const std::string copia = dir_.file("copia.wav");
        fs::copy_file(stem[0], copia);
        MisuraLoudnessParallela({copia}, prima, profili);
        // Here all the samples are zeroed, so a new measurement would find pure silence.
        AzzeraTenendoLaChiave(stem[0], static_cast<size_t>(TWav(stem[0]).ByteDati()));
        MisuraLoudnessParallela(stem, presa, profili);
    };
    std::string riferimento;
    RenderizzaZeroBilanciato(Comando(kFluidsynth, midi), ombra, kFFmpeg, -1, suStem, {}, [] { return false; },
                             riferimento, 8, "");
    ASSERT_EQ(presa.size(), 1U);
    ASSERT_EQ(prima.size(), 1U);
    // -70 is the absolute gate of the loudness standard. Being above it shows that the copy had
    // sound, so the equality that follows is not a match between two silent measures.
    EXPECT_GT(prima[0], -70.0);
    EXPECT_EQ(presa[0], prima[0]);
    AzzeraCacheLoudness();
}

TEST_F(MotoreZeroBilanciatoTest, PartCommandsAndTheParallelLimit) {
    const std::string midi = Canzone(dir_.file("brano.mid"), {0, 1, 4});
    // The one-second sleep makes renders that run side by side overlap visibly in the register.
    const std::string finto = Finto("fluidsynth", "sleep 1");
    // Records its arguments and then becomes the real ffmpeg, so a use of it would show in the
    // file while the sum would still work.
    const std::string ffmpeg = ScriviProgrammaFinto(dir_.file("bin"), "ffmpeg",
                                                    "echo \"ffmpeg $*\" >> '" + dir_.file("ffmpeg.txt") +
                                                        "'\nexec /usr/bin/ffmpeg \"$@\"");
    if (!fs::exists(kFFmpeg)) GTEST_SKIP() << "ffmpeg missing";
    // A limit of 0 still renders, one part at a time; 99 is bounded by the three parts of the
    // song.
    for (int32_t limite : {0, 99}) {
        fs::remove(registro_);
        std::string riferimento;
        RenderizzaZeroBilanciato(Comando(finto, midi), "", ffmpeg, -1, {}, {}, {}, riferimento, limite, "");
        EXPECT_EQ(riferimento, "");
        EXPECT_EQ(MassimoInsieme(), limite == 0 ? 1 : 3) << Leggi(registro_);
    }
    // The parts ran side by side, so they are recorded in whatever order they started.
    const std::vector<std::string> chiamate = Chiamate();
    // The register was deleted at the start of each round, so these are the three calls of the
    // second one.
    ASSERT_EQ(chiamate.size(), 3U);
    for (const int canale : {1, 2, 5}) {
        // The expected text runs from the part's file name to the bank: the caller's options are
        // kept in order, and only the output, the added single-core option and the MIDI differ
        // from the whole-song command.
        const std::string atteso = "/main_ch" + std::to_string(canale) +
                                   ".wav -n -i -r 48000 -g 0.3 -o synth.reverb.active=no -o "
                                   "synth.chorus.active=no -o synth.cpu-cores=1 " + std::string(kTimGM) + " ";
        const auto trovata = std::find_if(chiamate.begin(), chiamate.end(),
                                          [&](const std::string& c) { return c.find(atteso) != std::string::npos; });
        ASSERT_NE(trovata, chiamate.end()) << atteso;
        // The isolated MIDI counts channels from 0 and the WAV from 1: main_ch5.wav is rendered
        // from an isolated_ch4_ file.
        EXPECT_NE(trovata->find("isolated_ch" + std::to_string(canale - 1) + "_"), std::string::npos) << *trovata;
    }
    // 16-bit stems are summed in this process.
    EXPECT_FALSE(fs::exists(dir_.file("ffmpeg.txt")));
    EXPECT_EQ(BitWav(uscita_), 32);
    EXPECT_LT(ScartoMassimo(LeggiTuttiCampioni(uscita_), SommaCampioni(std::vector<std::string>(
                                                            3, dir_.file("parte.wav")))),
              1e-6);
}

// Stems that this process sums as ffmpeg would (16-bit here) are summed here; others (24-bit)
// by ffmpeg: with the mixing filter for several, a plain conversion to float for one. Either
// way the output is the float sum.
TEST_F(MotoreZeroBilanciatoTest, StemsThisProcessCannotSumAreSummedByFFmpeg) {
    if (!fs::exists(kFFmpeg)) GTEST_SKIP() << "ffmpeg missing";
    const std::string ffmpeg = ScriviProgrammaFinto(dir_.file("bin"), "ffmpeg",
                                                    "echo \"$*\" >> '" + dir_.file("ffmpeg.txt") +
                                                        "'\nexec /usr/bin/ffmpeg \"$@\"");
    struct Caso {
        uint16_t bit;
        std::vector<uint8_t> canali;
        const char* comando;  // the start of the one ffmpeg run expected, or none
    };
    const Caso casi[] = {
        {16, {3}, nullptr},
        {16, {0, 1, 4}, nullptr},
        {24, {3}, "-nostdin -loglevel error -y -max_size 49152 -i "},
        {24, {0, 1, 4}, "-filter_complex amix=inputs=3:normalize=0:duration=longest:dropout_transition=0 -c:a pcm_f32le "},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(std::to_string(caso.bit) + "-bit, " + std::to_string(caso.canali.size()) + " parts");
        fs::remove(dir_.file("ffmpeg.txt"));
        // Replaced in each round before Finto is called, which would otherwise keep the WAV of the
        // round before.
        ScriviWavProva(dir_.file("parte.wav"), FormatoProva(1, caso.bit, 2, 48000), Sinusoide(220.0, 0.1, 48000, 4800, 2));
        const std::string midi = Canzone(dir_.file("brano.mid"), caso.canali);
        std::string riferimento;
        // Guide 3 gives no reference in any of the cases: in the one-part songs it is the only
        // part, so nothing is left to accompany it, and in the others it does not play. At most
        // one ffmpeg run is therefore expected, the main sum.
        RenderizzaZeroBilanciato(Comando(Finto("fluidsynth"), midi), "", ffmpeg, 3, {}, {}, {}, riferimento, 2, "");
        const std::vector<std::string> somme = Righe(Leggi(dir_.file("ffmpeg.txt")));
        if (caso.comando == nullptr) {
            // The message is built only when the check fails, so front() is not reached on an
            // empty list.
            EXPECT_TRUE(somme.empty()) << somme.front();
        } else {
            ASSERT_EQ(somme.size(), 1U) << "no reference: the guide is not among the parts";
            EXPECT_NE(somme[0].find(caso.comando), std::string::npos) << somme[0];
            // Ties the two facts together: the filter is absent exactly when there is a single
            // stem.
            EXPECT_EQ(somme[0].find("-filter_complex") == std::string::npos, caso.canali.size() == 1) << somme[0];
        }
        EXPECT_EQ(riferimento, "");
        EXPECT_EQ(BitWav(uscita_), 32);
        EXPECT_LT(ScartoMassimo(LeggiTuttiCampioni(uscita_), SommaCampioni(std::vector<std::string>(
                                                                caso.canali.size(), dir_.file("parte.wav")))),
                  1e-6);
    }
}

TEST_F(MotoreZeroBilanciatoTest, NoReferenceWhenTheGuideHasNoStem) {
    if (!fs::exists(kFFmpeg)) GTEST_SKIP() << "ffmpeg missing";
    const std::string midi = Canzone(dir_.file("brano.mid"), {0, 1});
    std::string riferimento;
    // Guide 5 plays in neither part. Leaving it out would give the whole mix again, so no
    // reference is made, while the output is still written.
    RenderizzaZeroBilanciato(Comando(Finto("fluidsynth"), midi), "", kFFmpeg, 5, {}, {}, {}, riferimento, 2, "");
    EXPECT_EQ(riferimento, "");
    EXPECT_TRUE(fs::exists(uscita_));
}

TEST_F(MotoreZeroBilanciatoTest, ASongWithoutSoundingNotesRunsTheWholeSongCommand) {
    const std::string midi = CanzoneMuta(dir_.file("brano.mid"));
    const std::string ombra = CanzoneMuta(dir_.file("ombre.mid"));
    const TComandoRender comando = Comando(Finto("fluidsynth"), midi);
    bool chiamato = false;
    std::string riferimento;
    // The ffmpeg path does not exist, so a run that tried to sum anything would fail here. Only
    // the direct command can succeed.
    RenderizzaZeroBilanciato(comando, ombra, "/non/esiste/ffmpeg", 0, [&](const std::vector<std::string>&) { chiamato = true; },
                             {}, {}, riferimento, 4, "");
    EXPECT_FALSE(chiamato);
    EXPECT_EQ(riferimento, "");
    std::string attesa;
    // Joined with single spaces, as the script's $* does, so the comparison shows that the
    // caller's command ran once and unchanged.
    for (const std::string& p : comando.Parametri) attesa += (attesa.empty() ? "" : " ") + p;
    EXPECT_EQ(Chiamate(), std::vector<std::string>{attesa});
    EXPECT_TRUE(fs::exists(uscita_));
}

TEST_F(MotoreZeroBilanciatoTest, FailuresLeaveTheOutputAsItWasAndNothingBehind) {
    const std::string midi = Canzone(dir_.file("brano.mid"), {0, 1});
    // 24-bit parts, which ffmpeg sums, so that its failures are seen.
    ScriviWavProva(dir_.file("parte.wav"), FormatoProva(1, 24, 2, 48000), Sinusoide(220.0, 0.1, 48000, 4800, 2));
    struct Caso {
        std::string nome;
        std::string fluidsynth;
        std::string ffmpeg;
        std::string messaggio;
    };
    const std::vector<Caso> casi = {
        {"render fallito", Finto("fs_errore", "exit 1"), kFFmpeg, "Rendering canale audio fallito"},
        {"render senza WAV", Finto("fs_muto", "exit 0"), kFFmpeg, "Rendering canale audio fallito"},
        {"somma fallita", Finto("fs_buono"), ScriviProgrammaFinto(dir_.file("bin"), "ff_errore", "exit 3"),
         "Rendering bilanciamento audio fallito: 3"},
        {"somma senza uscita", Finto("fs_buono2"), ScriviProgrammaFinto(dir_.file("bin"), "ff_muto", "exit 0"),
         "Mix bilanciato mancante"},
        {"midi illeggibile", Finto("fs_buono3"), kFFmpeg, "MIDI non leggibile per bilanciamento audio"},
    };
    const size_t prima = CartelleCorsa();
    for (const Caso& c : casi) {
        // Old content in the output shows whether a failed run touched it: the mix may replace the
        // file only once it is complete.
        std::ofstream(uscita_, std::ios::trunc) << "audio di prima";
        const TComandoRender comando = Comando(c.fluidsynth, c.nome == "midi illeggibile" ? dir_.file("no.mid") : midi);
        std::string riferimento;
        try {
            RenderizzaZeroBilanciato(comando, "", c.ffmpeg, 0, {}, {}, {}, riferimento, 2, "");
            ADD_FAILURE() << c.nome << ": no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.messaggio) << c.nome;
        }
        EXPECT_EQ(riferimento, "") << c.nome;
        EXPECT_EQ(Leggi(uscita_), "audio di prima") << c.nome;
        // The count must return to its value from before, so the working folder is removed on each
        // of these failures too.
        EXPECT_EQ(CartelleCorsa(), prima) << c.nome;
    }
}

TEST_F(MotoreZeroBilanciatoTest, ACancelDuringThePartRendersStopsThemAll) {
    const std::string midi = Canzone(dir_.file("brano.mid"), {0, 1, 2});
    // Thirty seconds is far longer than the cancel takes, so no render can end by itself and write
    // a "fine" line.
    const std::string lento = Finto("fluidsynth", "sleep 30");
    const size_t prima = CartelleCorsa();
    int pompe = 0;
    std::string riferimento;
    Annullata([&] {
        // The cancel comes after twenty pump calls, which leaves the three renders time to start.
        // It depends on the render calling the pump while it waits for its parts.
        RenderizzaZeroBilanciato(Comando(lento, midi), "", kFFmpeg, 0, {}, [&] { ++pompe; },
                                 [&] { return pompe >= 20; }, riferimento, 3, "");
    });
    const std::vector<std::string> righe = Righe(Leggi(registro_));
    ASSERT_EQ(righe.size(), 3U) << "all three started, none ended";
    NessunoInEsecuzione(righe, "render");
    EXPECT_EQ(CartelleCorsa(), prima);
    EXPECT_FALSE(fs::exists(uscita_));
}

// The whole mix and the accompaniment without the guide are summed side by side; a cancel
// while they run stops both and leaves nothing behind. The parts are 24-bit, which ffmpeg
// sums.
TEST_F(MotoreZeroBilanciatoTest, TheTwoSumsRunTogetherAndACancelStopsBoth) {
    const std::string midi = Canzone(dir_.file("brano.mid"), {0, 1});
    ScriviWavProva(dir_.file("parte.wav"), FormatoProva(1, 24, 2, 48000), Sinusoide(220.0, 0.1, 48000, 4800, 2));
    const std::string somme = dir_.file("somme.txt");
    // This ffmpeg notes its start and then sleeps without writing a file, so both sums stay open
    // until they are stopped.
    const std::string ffmpeg =
        ScriviProgrammaFinto(dir_.file("bin"), "ffmpeg", "echo \"inizio $$\" >> '" + somme + "'\nsleep 30");
    const auto avviate = [&somme] { return Righe(Leggi(somme)).size(); };
    const size_t prima = CartelleCorsa();
    std::string riferimento;
    Annullata([&] {
        // The cancel is raised only once two starts are recorded. If the sums ran in turn, the
        // second line would not appear while the first was still asleep.
        RenderizzaZeroBilanciato(Comando(Finto("fluidsynth"), midi), "", ffmpeg, 0, {}, {},
                                 [&] { return avviate() >= 2; }, riferimento, 4, "");
    });
    const std::vector<std::string> righe = Righe(Leggi(somme));
    ASSERT_EQ(righe.size(), 2U) << "both sums started before either ended";
    NessunoInEsecuzione(righe, "sum");
    EXPECT_EQ(riferimento, "");
    EXPECT_EQ(CartelleCorsa(), prima);
    EXPECT_FALSE(fs::exists(uscita_));
}

// When every part has a slot of its own, the first parts render beside the whole-song check
// from the song as it stood. They stand when the check leaves the song and its shadows as they
// were; when it retunes them in place, they render again from what it wrote. Either way the
// output and the accompaniment are those of a run that rendered after the check, and the lines
// of the isolations come after the check's; a failing check stops them and leaves nothing
// behind.
TEST_F(MotoreZeroBilanciatoTest, ThePartsRenderingBesideTheCheckStandOnlyWhenItLeftTheSong) {
    if (!ProgrammiVeri()) GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
    // The exec keeps the pid, so the number in the register is that of fluidsynth itself, and the
    // check that nothing still runs looks at the real renderer.
    const std::string avvolto = ScriviProgrammaFinto(dir_.file("bin"), "fluidsynth",
                                                     "echo \"inizio $$ $*\" >> '" + registro_ + "'\nexec " +
                                                         kFluidsynth + " \"$@\"");
    // Sends the analysis lines to the diagnostic log, where the test can see on which side of the
    // check they fall.
    ImpostaStonatureLog(LogDiagnosi);
    struct Caso {
        const char* nome;
        std::vector<uint8_t> canali, canaliOmbra;
        bool riaccordaBrano, riaccordaOmbra;
        int32_t slot;
        size_t durante, avvii, analisi;  // renders started during the check and in all; analyses logged
    };
    // The first two songs have four parts: channels 0 and 9 of the song and 0 and 2 of the
    // shadows. Four slots put two of them ahead; a retune starts those two again, so 4 becomes 6.
    // The third has three parts, and 3 + 2 makes 5 even though only its shadows changed. In the
    // last, three slots are fewer than the four parts, so none starts early.
    const Caso casi[] = {{"the check leaves the song", {0, 9}, {0, 2}, false, false, 4, 2, 4, 2},
                         {"the check retunes it", {0, 9}, {0, 2}, true, true, 4, 2, 6, 2},
                         // Any run analyses the song again after its shadows: three lines.
                         {"the check retunes the shadows only", {0, 1}, {0}, false, true, 4, 2, 5, 3},
                         {"more parts than slots: none ahead", {0, 9}, {0, 2}, false, false, 3, 0, 4, 2}};
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        fs::remove(registro_);
        const std::string midi = Canzone(dir_.file("brano.mid"), caso.canali);
        const std::string ombra = Canzone(dir_.file("ombre.mid"), caso.canaliOmbra, 67);
        ApriLogDiagnosi(midi);
        // The log's file is removed so that lines from an earlier round, written for the same song
        // path, are not counted again.
        fs::remove(PercorsoLogDiagnosi());
        size_t durante = 0;
        const auto controllo = [&] {
            // Waits up to about ten seconds for the expected renders to start. The further 200 ms
            // give one too many the chance to show itself, and are the whole wait when none is
            // expected.
            for (int i = 0; i < 1000 && Chiamate().size() < caso.durante; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            durante = Chiamate().size();
            // The song is rewritten under the same path but from key 62 instead of 60, so a render
            // made before the check now holds the wrong notes.
            if (caso.riaccordaBrano) Canzone(midi, caso.canali, 62);
            if (caso.riaccordaOmbra) Canzone(ombra, caso.canaliOmbra, 69);
            // This line divides the log: analysis lines must be absent before it and are counted
            // after it.
            LogDiagnosi("controllo fatto");
        };
        std::string riferimento;
        RenderizzaZeroBilanciato(Comando(avvolto, midi), ombra, kFFmpeg, 0, {}, {}, {}, riferimento, caso.slot, "",
                                 "", controllo);
        const std::vector<std::string> log = Righe(Leggi(PercorsoLogDiagnosi()));
        ApriLogDiagnosi("");
        EXPECT_EQ(durante, caso.durante) << "half the slots render beside the check, and no more";
        EXPECT_EQ(Chiamate().size(), caso.avvii) << "the two ahead started again only after a retune";
        const auto fatto = std::find_if(log.begin(), log.end(), [](const std::string& r) { return r.ends_with("controllo fatto"); });
        ASSERT_NE(fatto, log.end());
        EXPECT_EQ(static_cast<size_t>(std::count_if(fatto, log.end(), [](const std::string& r) {
                      return r.find("stonature: analisi") != std::string::npos;
                  })),
                  caso.analisi)
            << "the isolations' lines, after the check's";
        EXPECT_EQ(std::count_if(log.begin(), fatto, [](const std::string& r) { return r.find("stonature:") != std::string::npos; }), 0);

        // Both results are read into memory now, because the second run writes to the same output
        // path. The first reference is then deleted, since the next call hands back its own.
        const std::string uscita = Leggi(uscita_);
        const std::string accompagnamento = Leggi(riferimento);
        fs::remove(riferimento);
        // The comparison run gets no check and reads the files as the check left them, so it shows
        // what a render started afterwards produces.
        RenderizzaZeroBilanciato(Comando(kFluidsynth, midi), ombra, kFFmpeg, 0, {}, {}, {}, riferimento, caso.slot, "");
        // Compares byte for byte. Testing the equality as a truth value keeps a failure from
        // printing two whole WAV files.
        EXPECT_TRUE(uscita == Leggi(uscita_)) << "the output of a render after the check";
        EXPECT_TRUE(accompagnamento == Leggi(riferimento)) << "the accompaniment of a render after the check";
        fs::remove(riferimento);
    }

    fs::remove(registro_);
    const size_t cartelle = CartelleCorsa();
    // Three parts and four slots again put two renders ahead, and the failing check waits for both
    // before it throws.
    const std::string midi = Canzone(dir_.file("brano.mid"), {0, 1, 9});
    std::string riferimento;
    EXPECT_THROW(RenderizzaZeroBilanciato(Comando(avvolto, midi), "", kFFmpeg, 0, {}, {}, {}, riferimento, 4, "", "",
                                          [&] {
                                              for (int i = 0; i < 1000 && Chiamate().size() < 2; ++i)
                                                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                              throw std::runtime_error("controllo fallito");
                                          }),
                 std::runtime_error);
    // Still two: the third part was not started once the check had failed.
    EXPECT_EQ(Chiamate().size(), 2U);
    NessunoInEsecuzione(Righe(Leggi(registro_)), "part render");
    EXPECT_EQ(CartelleCorsa(), cartelle);
    // Detaches the log function, so later analyses do not write to the log from here.
    ImpostaStonatureLog(nullptr);
}

TEST_F(MotoreZeroBilanciatoTest, TheEngineZeroDoorSetsTheMixerReferenceAndLogs) {
    if (!fs::exists(kFFmpeg)) GTEST_SKIP() << "ffmpeg missing";
    const std::string midi = Canzone(dir_.file("brano.mid"), {0, 1});
    ApriLogDiagnosi(midi);
    // This entry point takes the guide from the mixer state, not from an argument, so it is set
    // here to make a reference due.
    StatoAudioMixer.Interruttori.MixerGuidaRiferimento = 1;
    StatoAudioMixer.Interruttori.MixerWavRiferimento = dir_.file("vecchio_riferimento.wav");
    // The old reference has to exist on disk, or its removal could not be told from its never
    // having been there.
    std::ofstream(StatoAudioMixer.Interruttori.MixerWavRiferimento) << "x";
    std::vector<std::string> stati;
    TControlliBilanciamento controlli;
    controlli.Motore = 0;
    controlli.Midi = midi;
    controlli.Stato = [&](const std::string& s) { stati.push_back(s); };
    // The ffmpeg path is also read from a global, which the end of the test empties again.
    PathFFmpeg = kFFmpeg;

    RenderMotoreZeroBilanciato(Comando(Finto("fluidsynth"), midi), "", controlli);

    EXPECT_FALSE(fs::exists(dir_.file("vecchio_riferimento.wav")));
    // The mixer state now points at the new mix, and the reference comes back through the same
    // state instead of an output parameter.
    EXPECT_EQ(StatoAudioMixer.Interruttori.MixerWavPrincipale, uscita_);
    ASSERT_NE(StatoAudioMixer.Interruttori.MixerWavRiferimento, "");
    EXPECT_TRUE(fs::exists(StatoAudioMixer.Interruttori.MixerWavRiferimento));
    // Deletes the new reference through the mixer's own clean-up, because it lies outside the
    // test's folder.
    PulisciRiferimentoMixer();
    ASSERT_FALSE(stati.empty());
    EXPECT_EQ(stati[0], "Bilanciamento audio dei canali...");
    const std::string log = Leggi(PercorsoLogDiagnosi());
    EXPECT_NE(log.find("motore 0: CPU disponibili "), std::string::npos);
    EXPECT_NE(log.find("motore 0: controllo LUFS sul brano intero, SoundFont globale, ombre incluse"), std::string::npos);
    EXPECT_NE(log.find("TEMPI motore 0 - render parti: "), std::string::npos) << "the step ran";
    EXPECT_NE(log.find("TEMPI motore 0 - render, bilanciamento e somma: "), std::string::npos);
    ApriLogDiagnosi("");
    PathFFmpeg.clear();
}

}  // namespace
