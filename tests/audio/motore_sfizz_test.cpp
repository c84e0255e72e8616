// The SFZ engine around the real sfizz_render of this build and the real ffmpeg.
#include "audio/motore_sfizz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/ambiente_prova.h"
#include "services/cartelle.h"
#include "services/percorsi_programmi.h"
#include "audio/esegui_ffmpeg.h"
#include "audio/sfz/sfz_prova.h"
#include "audio/wav.h"
#include "platform/cartella_temp.h"
#include "platform/file_binario.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"
#include "support/wav_builder.h"

namespace fs = std::filesystem;

namespace {

using namespace sfz_prova;

std::string Testo(const std::string& percorso) { return ContenutoFile(percorso); }

// Folders are listed as well as files, so the counts checked below include both. The sort makes
// two listings comparable, because a directory iterator gives no fixed order.
std::vector<std::string> FileIn(const fs::path& cartella) {
    std::vector<std::string> nomi;
    for (const auto& voce : fs::recursive_directory_iterator(cartella)) nomi.push_back(voce.path().string());
    std::sort(nomi.begin(), nomi.end());
    return nomi;
}

// A bank folder with one 440 Hz sample and a one-second song playing it at unity pitch.
struct TBanco {
    // Must stay the first member: the two paths below are built from it while the object is being
    // initialised.
    CartellaTest dir;
    std::string midi = dir.file("canzone.mid");
    std::string wav = dir.file("uscita.wav");

    TBanco() {
        fs::create_directories(dir.file("campioni"));
        ScriviCampione(dir, {"campioni/s440.wav", 440.0});
        // The note is held from 0 to 0.8 s of a one-second song, so a level measured between 0.1
        // and 0.7 s sees neither its start nor its release.
        ScriviFile(midi, Canzone({NotaOn(0, 0, 69, 127), NotaOff(T(0.8), 0, 69)}, 1.0));
    }
    // Writes a bank file into the folder and returns its path. The stream is a temporary that
    // closes at the end of its statement, so the text is on disk before the path is handed out.
    // Reusing a name replaces the earlier file.
    std::string Sfz(const std::string& nome, const std::string& testo) const {
        const std::string percorso = dir.file(nome);
        std::ofstream(percorso, std::ios::binary) << testo;
        return percorso;
    }
};

// Ten minutes of a dense looped chord: far longer than any test waits.
struct TRenderLungo {
    CartellaTest dir;
    std::string sfz = dir.file("banco.sfz");
    std::string midi = dir.file("canzone.mid");
    std::string wav = dir.file("uscita.wav");
    TRenderLungo() {
        ScriviCampione(dir, {"s440.wav", 440.0, 2.0, 0.0, std::pair<uint32_t, uint32_t>{0, 88199}});
        std::ofstream(sfz) << "<region> sample=s440.wav\n";
        std::vector<TEventoGrezzo> eventi;
        // Keys 30 to 93 give 64 notes that start together. None has a note-off, so they stay held
        // to the end of the song.
        for (uint8_t k = 30; k < 94; ++k) eventi.push_back(NotaOn(0, 0, k, 100));
        ScriviFile(midi, Canzone(eventi, 600.0));
    }
};

double RmsSinistro(const std::string& wav, double da, double a) {
    std::vector<float> sinistro, destro;
    LeggiStereo(wav, sinistro, destro);
    return Rms(sinistro, da, a);
}

TEST(MotoreSfizz, TheRendererOfTheExecutableFolderIsFoundAndAnswers) {
    EXPECT_EQ(RisolviPercorsoSfizzRender(), CartelleDipendenze().Eseguibile + "sfizz_render");
    EXPECT_EQ(RisolviPercorsoSfizzRender(), std::string(TOBRISA_BUILD_DIR) + "/bin/sfizz_render");
    EXPECT_TRUE(IsSfizzAvailable());
    // Asked twice on purpose: a repeated query must give the same answer as the first.
    EXPECT_TRUE(IsSfizzAvailable());
}

TEST(MotoreSfizz, RendersTheSongAndAppliesTheGainInFloatWithoutClipping) {
    TBanco b;
    const std::string sfz = b.Sfz("banco.sfz", "<region> sample=campioni/s440.wav pitch_keycenter=69\n");
    // The null arguments show that the status label, the cancel flag and the timed-out result are
    // all optional.
    ASSERT_TRUE(SfizzRenderMidiToWavEx(sfz, b.midi, b.wav, 48000, 1.0, nullptr, nullptr, 0, nullptr))
        << SfizzUltimoErrore();
    const double unita = RmsSinistro(b.wav, 0.1, 0.7);
    EXPECT_NEAR(unita / kRmsPieno, 1.0, 0.05);

    // 3 x 0.5 peaks at 1.5: a 16-bit result would clip at 1.
    ASSERT_TRUE(SfizzRenderMidiToWavEx(sfz, b.midi, b.wav, 48000, 3.0, nullptr, nullptr, 0, nullptr));
    // Dividing by the unity render cancels the renderer's own level, so the ratio is the gain
    // alone.
    EXPECT_NEAR(RmsSinistro(b.wav, 0.1, 0.7) / unita, 3.0, 0.05);
    TWav letto(b.wav);
    // Format tag 3 is IEEE float in a WAV header, which is what lets samples above 1 survive.
    EXPECT_EQ(letto.Formato(), 3);
    EXPECT_EQ(letto.BitCampione(), 32);
    EXPECT_EQ(letto.Frequenza(), 48000u);
    // The five entries are the campioni folder, its sample, the song, the bank and the stem, which
    // the second render overwrote.
    EXPECT_EQ(FileIn(b.dir.percorso()).size(), 5u) << "no temporary file left beside the stem";
}

TEST(MotoreSfizz, TheBlockingRenderWritesTheSameStem) {
    TBanco b;
    const std::string sfz = b.Sfz("banco.sfz", "<region> sample=campioni/s440.wav pitch_keycenter=69\n");
    ASSERT_TRUE(SfizzRenderMidiToWavEx(sfz, b.midi, b.wav, 48000, 2.0, nullptr, nullptr, 0, nullptr));
    std::vector<uint8_t> ex, bloccante;
    // Both renders write to the same path, so these bytes have to be read before the blocking
    // render replaces them.
    platform::LeggiFileBinario(b.wav, ex);
    ASSERT_TRUE(SfizzRenderMidiToWav(sfz, b.midi, b.wav, 48000, 2.0));
    platform::LeggiFileBinario(b.wav, bloccante);
    EXPECT_TRUE(ex == bloccante);
    EXPECT_FALSE(SfizzRenderMidiToWav(b.dir.file("manca.sfz"), b.midi, b.wav, 48000, 1.0));
}

TEST(MotoreSfizz, MissingInputsAndRendererFailuresAreReported) {
    TBanco b;
    const std::string sfz = b.Sfz("banco.sfz", "<region> sample=campioni/s440.wav\n");
    // Each of these two calls lacks just one input while the other exists, so the message must
    // name the one that is missing.
    EXPECT_FALSE(SfizzRenderMidiToWavEx(b.dir.file("manca.sfz"), b.midi, b.wav, 48000, 1.0, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(SfizzUltimoErrore(), "File SFZ non trovato.");
    EXPECT_FALSE(SfizzRenderMidiToWavEx(sfz, b.dir.file("manca.mid"), b.wav, 48000, 1.0, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(SfizzUltimoErrore(), "File MIDI non trovato.");
    // A song that is no MIDI file: the renderer's exit code and its own words come back.
    std::ofstream(b.dir.file("rotto.mid"), std::ios::binary) << "non un midi";
    // A file already sits at the output path. The failed render has to remove it, or a caller
    // could take the old audio for the new result.
    std::ofstream(b.wav, std::ios::binary) << "il wav di una corsa precedente";
    EXPECT_FALSE(SfizzRenderMidiToWavEx(sfz, b.dir.file("rotto.mid"), b.wav, 48000, 1.0, nullptr, nullptr, 0, nullptr));
    EXPECT_TRUE(SfizzUltimoErrore().starts_with("Codice di uscita ")) << SfizzUltimoErrore();
    EXPECT_GT(SfizzUltimoErrore().find('\n'), 0u);
    EXPECT_FALSE(fs::exists(b.wav));
}

TEST(MotoreSfizz, CancelStopsTheRenderAndTheStatusShowsTheSecondsAfterItsOwnText) {
    TRenderLungo r;
    std::atomic<bool> annulla{false};
    std::vector<std::string> testi;
    TEtichettaStato stato;
    // The label's own text stays "Canale 3" throughout, and the engine adds the elapsed seconds
    // behind it.
    stato.Testo = [] { return std::string("Canale 3"); };
    stato.ImpostaTesto = [&](const std::string& t) {
        testi.push_back(t);
        // Cancelling from inside the second update ties the stop to the render's progress instead
        // of to a sleep in the test.
        if (testi.size() == 2) annulla = true;
    };
    // Starts as true so that the check below proves the engine clears it: a cancelled render is
    // not a timed-out one, even with a 45 second limit set.
    bool scaduto = true;
    EXPECT_FALSE(SfizzRenderMidiToWavEx(r.sfz, r.midi, r.wav, 48000, 1.0, &stato, &annulla, 45, &scaduto));
    EXPECT_FALSE(scaduto);
    // Exactly two texts also means that the label is not touched again once the cancel is seen.
    EXPECT_EQ(testi, (std::vector<std::string>{"Canale 3 (0s)", "Canale 3 (1s)"}));
}

TEST(MotoreSfizz, TheTimeLimitStopsALongRender) {
    TRenderLungo r;
    AmbienteProva ambiente;
    // The log folder follows HOME, so it is moved into the test's own folder first and the folders
    // are reset afterwards. In the other order the log could go to a folder worked out earlier.
    ambiente.Imposta("HOME", r.dir.file("home"));
    fs::create_directories(r.dir.file("home"));
    AzzeraCartelleZor();
    bool scaduto = false;
    EXPECT_FALSE(SfizzRenderMidiToWavEx(r.sfz, r.midi, r.wav, 48000, 1.0, nullptr, nullptr, 1, &scaduto));
    EXPECT_TRUE(scaduto);
    // Read before the second reset, while the log path still belongs to the HOME set above.
    const std::string log = Testo(CartellaLogZor() + "sfizz_debug.log");
    AzzeraCartelleZor();
    EXPECT_NE(log.find(" - [sfizz] Timeout rendering canale (1 s).\n"), std::string::npos) << log;
}

TEST(MotoreSfizz, IncludeWithEqualsRendersFromAPrivateCopyThatPointsBackAtTheBank) {
    TBanco b;
    fs::create_directories(b.dir.file("parti"));
    // The sample is named without its folder, so it is found only through the bank's default_path.
    // The render therefore needs both the include and the default_path to be resolved correctly.
    b.Sfz("parti/regioni.sfz", "<region> sample=s440.wav pitch_keycenter=69\n");
    const std::string sfz =
        b.Sfz("banco.sfz", "<control> default_path=campioni/\n#include = \"parti/regioni.sfz\"\n");
    // Taken before any render, so it holds no stem. That is why the stem is deleted before the two
    // listings are compared.
    const std::vector<std::string> prima = FileIn(b.dir.percorso());

    // Two calls on one bank must give different names, so that renders running at the same time
    // never share or delete each other's copy.
    const std::string copia = PreparaSfzCompatibile(sfz);
    const std::string altra = PreparaSfzCompatibile(sfz);
    EXPECT_NE(copia, altra);
    EXPECT_TRUE(copia.starts_with(platform::CartellaTemporanea())) << copia;
    const std::string cartella = b.dir.percorso().string() + "/";
    // The equals sign becomes a space and its neighbours stay, which gives three spaces in a row.
    // The path turns absolute because the copy lives in the temporary folder, where a relative one
    // would lead nowhere.
    EXPECT_NE(Testo(copia).find("#include   \"" + cartella + "parti/regioni.sfz\""), std::string::npos) << Testo(copia);
    EXPECT_NE(Testo(copia).find("default_path=" + cartella + "campioni/"), std::string::npos);
    // Whoever calls PreparaSfzCompatibile owns the copy. These two must go now, or the scan at the
    // end would find them.
    fs::remove(copia);
    fs::remove(altra);

    ASSERT_TRUE(SfizzRenderMidiToWavEx(sfz, b.midi, b.wav, 48000, 1.0, nullptr, nullptr, 0, nullptr))
        << SfizzUltimoErrore();
    EXPECT_NEAR(RmsSinistro(b.wav, 0.1, 0.7) / kRmsPieno, 1.0, 0.05);
    fs::remove(b.wav);
    EXPECT_EQ(FileIn(b.dir.percorso()), prima) << "nothing written into the bank's folder";
    // Here the copy was made by the render itself, which has to delete it when done.
    for (const auto& voce : fs::directory_iterator(platform::CartellaTemporanea()))
        EXPECT_FALSE(voce.path().filename().string().starts_with("zor_sfz_compatibile_")) << voce.path();
}

TEST(MotoreSfizz, ABankWithoutTheConstructIsRenderedAsItIs) {
    TBanco b;
    // The first text has an include without an equals sign, the second only has the word inside a
    // sample name. Neither may trigger a copy.
    for (const char* testo : {"#include \"x.sfz\"\n<region> sample=campioni/s440.wav\n", "<region> sample=a#include.wav\n"}) {
        const std::string sfz = b.Sfz("banco.sfz", testo);
        // Getting the same path back is the sign that no copy exists. A caller must compare the
        // two before deleting, or it would delete the bank itself.
        EXPECT_EQ(PreparaSfzCompatibile(sfz), sfz) << testo;
    }
    EXPECT_EQ(PreparaSfzCompatibile(b.dir.file("manca.sfz")), b.dir.file("manca.sfz"));
    // Upper case, a tab before the sign and no space after it are accepted too. The case and the
    // tab are kept, and x.sfz need not exist for its path to be rewritten.
    const std::string maiuscolo = b.Sfz("maiuscolo.sfz", "#INCLUDE\t=\"x.sfz\"\n");
    const std::string copia = PreparaSfzCompatibile(maiuscolo);
    EXPECT_NE(copia, maiuscolo);
    EXPECT_NE(Testo(copia).find("#INCLUDE\t \"" + b.dir.percorso().string() + "/x.sfz\""), std::string::npos);
    fs::remove(copia);
}

TEST(MotoreSfizz, TheDebugLogGetsDatedLinesInTheLogFolder) {
    CartellaTest dir;
    AmbienteProva ambiente;
    ambiente.Imposta("HOME", dir.file("home"));
    fs::create_directories(dir.file("home"));
    AzzeraCartelleZor();
    LogSfizz("prima");
    LogSfizz("[sfizz] seconda");
    const std::string log = Testo(CartellaLogZor() + "sfizz_debug.log");
    AzzeraCartelleZor();
    // regex_match has to cover the whole text, so the log holds these two lines in call order and
    // nothing else. The "[sfizz]" tag comes from the caller's message, not from the logger.
    EXPECT_TRUE(std::regex_match(
        log, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - prima\n"
                        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - \\[sfizz\\] seconda\n")))
        << log;
}

TEST(MotoreSfizz, GainFilterTexts) {
    // A treble gain of 4.0 brings in the shelf and two fixed equalizers. The volume is printed
    // with two decimals and the shelf gain with one.
    EXPECT_EQ(FiltroGuadagnoWav(1.35, 4.0, false),
              "volume=1.35,highshelf=f=4000:g=4.0,equalizer=f=2500:t=q:w=0.8:g=3,equalizer=f=70:t=q:w=0.9:g=-2");
    // A gain of 0.0 is written as unity, not as silence. The last argument adds the high-pass and
    // the cut at 220 Hz.
    EXPECT_EQ(FiltroGuadagnoWav(0.0, 0.0, true), "volume=1.00,highpass=f=38,equalizer=f=220:t=q:w=1.0:g=-3");
    EXPECT_EQ(FiltroGuadagnoWav(0.8, 0.0, false), "volume=0.80");
}

struct TStem {
    CartellaTest dir;
    std::string wav = dir.file("stem.wav");
    std::vector<uint8_t> originale;
    TStem() {
        TFormatoWavProva f;
        f.Bit = 16;
        ScriviWavProva(wav, f, Sinusoide(440.0, 0.6, 48000, 4800, 2));
        platform::LeggiFileBinario(wav, originale);
    }
    // A stem that can no longer be read counts as changed, so a deleted file fails the check too.
    bool Invariato() const {
        std::vector<uint8_t> ora;
        return platform::LeggiFileBinario(wav, ora) && ora == originale;
    }
};

TEST(MotoreSfizz, GainIsAppliedWithFfmpegIntoFloat) {
    TStem s;
    ASSERT_TRUE(ApplicaGuadagnoWav(s.wav, 2.0, TrovaFFmpeg(), 0.0, false));
    TWav letto(s.wav);
    EXPECT_EQ(letto.Formato(), 3);
    const std::vector<double> x = LeggiTuttiCampioni(s.wav);
    // The comparison goes by magnitude and may pick a negative sample, hence the outer fabs. The
    // expected peak is 0.6 x 2 = 1.2, which a 16-bit result could not hold.
    const double picco = std::fabs(*std::max_element(x.begin(), x.end(), [](double a, double c) {
        return std::fabs(a) < std::fabs(c);
    }));
    EXPECT_NEAR(picco, 1.2, 0.01);
    EXPECT_EQ(FileIn(s.dir.percorso()).size(), 1u);
}

TEST(MotoreSfizz, GainLeavesTheStemAsItWasWhenNothingIsToDoOrFfmpegFails) {
    TStem s;
    // Nothing to do: no ffmpeg is needed.
    EXPECT_TRUE(ApplicaGuadagnoWav(s.wav, 1.005, "", 0.0, false));
    // A negative gain and a missing stem also count as success, even with no ffmpeg path given.
    EXPECT_TRUE(ApplicaGuadagnoWav(s.wav, -1.0, "", 0.0, false));
    EXPECT_TRUE(ApplicaGuadagnoWav(s.dir.file("manca.wav"), 2.0, "", 0.0, false));
    EXPECT_TRUE(s.Invariato());

    const std::string fallisce = ScriviProgrammaFinto(s.dir.percorso() / "bin", "ffmpeg", "exit 1");
    // The loop leaves the last argument, the output file, in u. The script strips its "file:"
    // prefix, writes junk there and fails, so a partial output must be thrown away and never
    // replace the stem.
    const std::string scrivePoiFallisce =
        ScriviProgrammaFinto(s.dir.percorso() / "bin2", "ffmpeg", "for a; do u=\"$a\"; done\necho x > \"${u#file:}\"\nexit 1");
    for (const std::string& ffmpeg : {std::string(), s.dir.file("manca/ffmpeg"), fallisce, scrivePoiFallisce}) {
        EXPECT_FALSE(ApplicaGuadagnoWav(s.wav, 2.0, ffmpeg, 0.0, false)) << ffmpeg;
        // The gain is 1.0, yet the treble and the filter flag still make work for ffmpeg, so its
        // failure has to be reported.
        EXPECT_FALSE(ApplicaGuadagnoWav(s.wav, 1.0, ffmpeg, 4.0, true)) << ffmpeg;
        EXPECT_TRUE(s.Invariato()) << ffmpeg;
        // Five entries: the stem, the two bin folders and the program in each.
        EXPECT_EQ(FileIn(s.dir.percorso()).size(), 5u) << "the stem and the two fake programs only";
    }
}

}  // namespace
