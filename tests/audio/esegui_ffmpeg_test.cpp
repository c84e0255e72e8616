#include "audio/esegui_ffmpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "support/ambiente_prova.h"
#include "audio/stato_mixer.h"
#include "helpers/wav_finto.h"
#include "platform/cartelle_sistema.h"
#include "platform/cede_ui.h"
#include "platform/file_binario.h"
#include "platform/file_semplici.h"
#include "platform/processo.h"
#include "platform/tempo.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"

namespace {

namespace fs = std::filesystem;

// Folder of the helper programs, set by the build. The runner takes the path of whatever program
// it should start, so these can take ffmpeg's place and behave in ways ffmpeg cannot be made to on
// demand.
const std::string kHelpers = TOBRISA_TEST_HELPERS_DIR;

// The mixer state holds a pointer to this flag, not a copy, so a change made during a run is
// visible to the runner.
std::atomic<bool> Annulla{false};
int GiriUI = 0;
// Turn at which the flag is raised. Zero means never, because GiriUI is already 1 at the first
// comparison.
int GiroAnnullo = 0;

// Stands in for the window's event pump: counts the turns and presses Stop at one of them.
void PompaProva() {
    // Equality, not "at least": the flag is raised once, at that turn, and later turns leave it
    // alone. With GiroAnnullo at 2 the first call compares 1 and does nothing, the second sets the
    // flag.
    if (++GiriUI == GiroAnnullo) Annulla = true;
}

class EseguiFFmpegTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Also clears the pointer to the cancel flag, so a test that wants cancelling must set
        // MixerAnnullaFlag itself.
        ReimpostaStatoAudioMixer();
        Annulla = false;
        GiriUI = 0;
        GiroAnnullo = 0;
        HookCedeUI = PompaProva;
        AzzeraStatoCedeUI();
    }
    void TearDown() override {
        // The hook is a global pointer; left in place, tests outside this fixture would go on
        // calling PompaProva.
        HookCedeUI = nullptr;
        ReimpostaStatoAudioMixer();
    }
};

TEST_F(EseguiFFmpegTest, CollectsEverythingPrintedAndTheExitStatus) {
    std::string testo;
    // Far more than one 4096-byte read, on both streams: nothing is lost.
    ASSERT_EQ(EseguiFFmpeg(kHelpers + "/tobrisa_flood", {"300000", "70000"}, testo), 0);
    // 300000 + 70000 bytes from the two streams end up in one string. The order in which they
    // interleave is not fixed, so only totals are compared.
    ASSERT_EQ(testo.size(), 370000u);
    // The lowercase letters account for exactly the first count, which shows that the total is not
    // made up by one stream giving too much and the other too little.
    EXPECT_EQ(std::count_if(testo.begin(), testo.end(), [](char c) { return c >= 'a' && c <= 'z'; }), 300000);

    // The same string is passed again while it still holds 370000 bytes: a program that prints
    // nothing must leave it empty, not with the text of the previous run.
    EXPECT_EQ(EseguiFFmpeg(kHelpers + "/tobrisa_exit", {"3"}, testo), 3);
    EXPECT_EQ(testo, "");
}

TEST_F(EseguiFFmpegTest, AProgramThatCannotStartGivesMinusOne) {
    CartellaTest dir;
    // Old content in the output string must be replaced by the error text, not kept in front of
    // it; the rfind at position 0 below is a "starts with" check.
    std::string testo = "vecchio";
    EXPECT_EQ(EseguiFFmpeg(dir.file("ffmpeg"), {"-version"}, testo), -1);
    EXPECT_EQ(testo.rfind("Eccezione: ", 0), 0u) << testo;
}

TEST_F(EseguiFFmpegTest, ACancelStopsTheRunAndWaitsForTheProgramToEnd) {
    StatoAudioMixer.Agganci.MixerAnnullaFlag = &Annulla;
    // The cancel comes at the second turn, so the program has already been started and waited for
    // when it arrives.
    GiroAnnullo = 2;
    std::string testo;
    const uint64_t inizio = platform::TickCountMs();
    // The sleeper ignores SIGTERM: the runner still returns only once it is gone.
    EXPECT_EQ(EseguiFFmpeg(kHelpers + "/tobrisa_sleeper", {"20000", "stubborn"}, testo), -2);
    // After a cancel the text is this fixed message, whatever the program printed, and the code is
    // -2, distinct from the -1 of a failed start.
    EXPECT_EQ(testo, "Interrotto dall'utente.");
    EXPECT_GE(GiriUI, 2);
    EXPECT_LT(platform::TickCountMs() - inizio, 10000u);
}

// With output always ready, a runner that pumped the UI only when a read found nothing would never
// reach the second turn. The pump therefore has to run between reads as well.
TEST_F(EseguiFFmpegTest, TheCancelIsSeenWhileThePipeIsAlwaysFull) {
    StatoAudioMixer.Agganci.MixerAnnullaFlag = &Annulla;
    GiroAnnullo = 2;
    std::string testo;
    // Two gigabytes would take far longer than the test to drain.
    EXPECT_EQ(EseguiFFmpeg(kHelpers + "/tobrisa_flood", {"2000000000", "0"}, testo), -2);
    EXPECT_EQ(testo, "Interrotto dall'utente.");
}

TEST_F(EseguiFFmpegTest, WithoutAFlagOrWithItClearTheRunGoesOn) {
    std::string testo;
    GiroAnnullo = 1;  // sets the flag, which the mixer does not point to
    EXPECT_EQ(EseguiFFmpeg(kHelpers + "/tobrisa_sleeper", {"300"}, testo), 0);
    StatoAudioMixer.Agganci.MixerAnnullaFlag = &Annulla;
    // The first run left the flag raised. It has to be lowered before the second run, which now
    // does look at it and would otherwise end with -2.
    Annulla = false;
    GiroAnnullo = 0;
    EXPECT_EQ(EseguiFFmpeg(kHelpers + "/tobrisa_sleeper", {"300"}, testo), 0);
    // GiriUI is not reset between the two runs, so this counts the turns of both together.
    EXPECT_GE(GiriUI, 2);
}

// The real ffmpeg encoding an MP3 onto a disk that fills up after 4 KB: a wrapper started in
// its place sets the file-size limit with SIGXFSZ ignored (a full disk refuses the write, it
// sends no signal) and runs ffmpeg, which reports the failed write and still ends with 0.
// The ebur128 summary of a run: everything from its last "Summary:" line on, without the
// filter's instance name.
std::string Riepilogo(const std::string& uscita) {
    // Searching from the end picks the final summary, even if the word appears earlier in the log.
    const size_t inizio = uscita.rfind("Summary:");
    // No summary gives an empty string, so callers must check for that before comparing two
    // results: two missing summaries would be equal.
    return inizio == std::string::npos ? "" : uscita.substr(inizio);
}

// A mix measured by a second ffmpeg through a FIFO gives the figures of the one run that mixes
// and measures.
TEST_F(EseguiFFmpegTest, AMixMeasuredBesideGivesTheFiguresOfOneRun) {
    const std::string ffmpeg = TrovaFFmpeg();
    if (ffmpeg.empty()) GTEST_SKIP() << "no ffmpeg";
    CartellaTest dir;
    // Both ways of measuring get this same list of inputs, so any difference in the figures comes
    // from how the mix is measured.
    std::vector<std::string> ingressi = {"-nostats", "-nostdin"};
    // One source lasts 12 seconds and the other 9, so the last 3 seconds of the mix have a single
    // input left. The first four letters name the files: sine.wav and anoi.wav.
    for (const char* sorgente : {"sine=f=220:d=12", "anoisesrc=d=9:a=0.2:s=7"}) {
        const std::string wav = dir.file(std::string(sorgente).substr(0, 4) + ".wav");
        std::string testo;
        ASSERT_EQ(EseguiFFmpeg(ffmpeg, {"-nostdin", "-f", "lavfi", "-i", sorgente, "-ac", "2", "-ar", "44100", "-c:a",
                                        "pcm_f32le", "-y", FileFFmpeg(wav)}, testo),
                  0)
            << testo;
        AggiungiIngressoFFmpeg(ingressi, wav);
    }
    const std::string mix = "amix=inputs=2:duration=longest:dropout_transition=0:normalize=0,aresample=48000";
    // The ebur128 summary is logged at the info level; with a quieter setting there would be
    // nothing to compare.
    std::vector<std::string> uno = {"-loglevel", "info"};
    uno.insert(uno.end(), ingressi.begin(), ingressi.end());
    uno.insert(uno.end(), {"-filter_complex", mix + "[mix];[mix]asplit=2[wav][mis];[mis]ebur128=peak=true[misout]",
                           "-map", "[wav]", "-c:a", "pcm_f32le", "-y", FileFFmpeg(dir.file("m.wav")), "-map",
                           "[misout]", "-f", "null", "-"});
    std::string intero;
    ASSERT_EQ(EseguiFFmpeg(ffmpeg, uno, intero), 0) << intero;

    const std::string fifo = dir.file("misura.nut");
    // The FIFO has to exist before either program starts. Opening one end waits for the other, so
    // the writer and its reader must run at the same time, and the writer needs -y because its
    // output path is already there.
    ASSERT_TRUE(platform::CreaFifo(fifo));
    std::vector<std::string> scrive = {"-loglevel", "info"};
    scrive.insert(scrive.end(), ingressi.begin(), ingressi.end());
    // NUT can be written straight through, whereas a FIFO does not allow seeking back to complete
    // a header.
    scrive.insert(scrive.end(), {"-filter_complex", mix + "[wav]", "-map", "[wav]", "-c:a", "pcm_f32le", "-f", "nut",
                                 "-y", FileFFmpeg(fifo)});
    std::vector<std::string> accanto;
    ASSERT_EQ(EseguiFFmpegInCatena(ffmpeg, scrive,
                                   {{"-nostdin", "-loglevel", "info", "-f", "nut", "-i", FileFFmpeg(fifo), "-af",
                                     "ebur128=peak=true", "-f", "null", "-"}},
                                   accanto),
              0)
        << accanto.front();
    ASSERT_EQ(accanto.size(), 1u);
    // Checked first, because the comparison below would also pass if both summaries were empty.
    ASSERT_NE(Riepilogo(intero), "");
    EXPECT_EQ(Riepilogo(accanto.front()), Riepilogo(intero));
}

// The first one to fail is the answer (the writer before the readers), and the others,
// which would wait for it, are stopped at once; a cancel stops them all; on success every
// reader's output comes back in order.
TEST_F(EseguiFFmpegTest, InCatenaAFailureOrACancelStopsTheOthers) {
    CartellaTest dir;
    // A shell script that obeys its first argument: "esci 3" prints "fine 3" and exits with 3,
    // "dormi 30" sleeps. The exec makes the shell become the sleep, so stopping the started
    // process stops the sleep too, with no child left behind.
    const std::string finto = ScriviProgrammaFinto(
        dir.percorso(), "ffmpeg", "case \"$1\" in esci) echo \"fine $2\"; exit \"$2\";; dormi) exec sleep \"$2\";; esac");
    using TArgomenti = std::vector<std::string>;
    // One run of the chain: the writer's arguments, those of each reader, whether Stop is pressed,
    // and the code and texts expected back.
    struct Caso {
        TArgomenti scrive;
        std::vector<TArgomenti> leggono;
        bool annulla;
        int32_t codice;
        std::vector<std::string> testi;
    };
    // On failure the result holds one text, that of the program that failed: in the third row the
    // middle reader exits with 5 and only "fine 5" comes back, nothing for the two sleepers. On
    // success there is one text per reader and none for the writer. An empty reader list is
    // refused with -1.
    const Caso casi[] = {
        {{"esci", "3"}, {{"dormi", "30"}}, false, 3, {"fine 3\n"}},
        {{"dormi", "30"}, {{"esci", "4"}}, false, 4, {"fine 4\n"}},
        {{"dormi", "30"}, {{"dormi", "30"}, {"esci", "5"}, {"dormi", "30"}}, false, 5, {"fine 5\n"}},
        {{"dormi", "30"}, {{"dormi", "30"}, {"dormi", "30"}}, true, -2, {"Interrotto dall'utente."}},
        {{"esci", "0"}, {{"esci", "0"}}, false, 0, {"fine 0\n"}},
        {{"esci", "0"}, {{"esci", "0"}, {"esci", "0"}, {"esci", "0"}}, false, 0, {"fine 0\n", "fine 0\n", "fine 0\n"}},
        {{"esci", "0"}, {}, false, -1, {"Eccezione: nessun lettore"}}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.scrive[0] + " " + std::to_string(c.leggono.size()) + " " + std::to_string(c.codice));
        // SetUp runs once for the whole test, so each row has to restart the flag and the turn
        // count; the cancelled row would otherwise stop the rows after it.
        Annulla = false;
        GiriUI = 0;
        GiroAnnullo = c.annulla ? 2 : 0;
        StatoAudioMixer.Agganci.MixerAnnullaFlag = &Annulla;
        const uint64_t inizio = platform::TickCountMs();
        std::vector<std::string> testi;
        EXPECT_EQ(EseguiFFmpegInCatena(finto, c.scrive, c.leggono, testi), c.codice);
        // The sleepers would last 30 seconds, so finishing within 10 shows they were stopped and
        // not waited for.
        EXPECT_LT(platform::TickCountMs() - inizio, 10000u);
        EXPECT_EQ(testi, c.testi);
    }
}

TEST_F(EseguiFFmpegTest, AnEncodeOntoAFullDiskIsNoSuccess) {
    const std::string ffmpeg = platform::CercaEseguibile("ffmpeg");
    if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg missing";
    CartellaTest dir;
    // The shell counts ulimit -f in blocks of 512 bytes, so 8 blocks are 4096 bytes. An ignored
    // signal stays ignored across exec, so in ffmpeg the write past the limit fails with an error
    // instead of killing the process.
    const std::string pieno = ScriviProgrammaFinto(dir.percorso(), "ffmpeg_disco_pieno",
                                                   "trap '' XFSZ\nulimit -f 8\nexec '" + ffmpeg + "' \"$@\"");
    // Five seconds at 320 kbit/s make about 200000 bytes, far beyond the limit. At the error log
    // level a good run prints nothing, which is what lets printed text count as a failure.
    const std::vector<std::string> codifica = {"-nostats", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                                               "sine=d=5", "-codec:a", "libmp3lame", "-b:a", "320k", "-f", "mp3",
                                               "-y", FileFFmpeg(dir.file("uscita.mp3"))};
    std::string testo;
    // The code itself is not asserted, as it may be 0 even though the write failed; the verdict
    // has to come from code and text together.
    const int32_t codice = EseguiFFmpeg(pieno, codifica, testo);
    EXPECT_LE(fs::file_size(dir.file("uscita.mp3")), 4096u);
    EXPECT_NE(testo.find("File too large"), std::string::npos) << testo;
    EXPECT_FALSE(FFmpegRiuscito(codice, testo)) << codice << " " << testo;
    ASSERT_EQ(EseguiFFmpeg(ffmpeg, codifica, testo), 0);
    EXPECT_TRUE(FFmpegRiuscito(0, testo)) << testo;
    // Blank output still counts as success with code 0, while a nonzero code is a failure even
    // with no text at all.
    EXPECT_TRUE(FFmpegRiuscito(0, " \n"));
    EXPECT_FALSE(FFmpegRiuscito(1, ""));
}

TEST(FileFFmpeg, AbsolutePathsBehindTheFileProtocol) {
    const std::string cartella = fs::current_path().string();
    // The ".." is resolved in the text of the path; these folders need not exist. In the next two,
    // a name that ffmpeg would read as a protocol or as an option becomes a plain absolute path.
    EXPECT_EQ(FileFFmpeg("/a/b/../c.wav"), "file:/a/c.wav");
    EXPECT_EQ(FileFFmpeg("http:x.wav"), "file:" + cartella + "/http:x.wav");
    EXPECT_EQ(FileFFmpeg("-y.wav"), "file:" + cartella + "/-y.wav");
}

std::string Le32(uint32_t v) {
    // Lowest byte first, as RIFF stores numbers: 60 becomes 3C 00 00 00. The braces build a string
    // of exactly four characters, so zero bytes are kept.
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
            static_cast<char>(v >> 24)};
}

std::string Chunk(const std::string& id, const std::string& corpo) {
    // RIFF chunks start at even offsets, so an odd body gets one padding byte that the size field
    // does not count: "abc" is stored with size 3 but takes 4 bytes. A reader that forgets the
    // padding misses the next chunk.
    return id + Le32(static_cast<uint32_t>(corpo.size())) + corpo + (corpo.size() % 2 ? std::string(1, '\0') : "");
}

// A format chunk body with the given bytes per sample frame.
std::string Formato(uint16_t byteFrame) {
    // Sixteen bytes in all; the explicit lengths keep the zero bytes that would otherwise end the
    // literals. Tag, channels, rate and bits are the same for each file, and only the byte rate
    // and the frame size follow the argument.
    return std::string("\x01\0\x02\0", 4) + Le32(48000) + Le32(48000u * byteFrame) +
           std::string{static_cast<char>(byteFrame & 0xFF), static_cast<char>(byteFrame >> 8)} + std::string("\x10\0", 2);
}

TEST(AggiungiIngressoFFmpeg, PacketsOf8192FramesOnlyForWaveFiles) {
    CartellaTest dir;
    struct Caso {
        const char* nome;
        std::string byte;
        const char* pacchetto;  // nullptr: no option
    };
    const std::string dati = Chunk("data", std::string(8, '\0'));
    // The expected value is 8192 times the bytes per frame: 8 gives 65536, 6 gives 49152. For
    // 65535 the product would be over 536 million, and the result stops at 4194304. A frame size
    // of zero, a format chunk of 8 bytes, which ends before the frame size, or a missing one gives
    // no option.
    const std::vector<Caso> casi = {
        {"float_stereo.wav", "RIFF" + Le32(60) + "WAVE" + Chunk("fmt ", Formato(8)) + dati, "65536"},
        {"s16_mono.wav", "RIFF" + Le32(60) + "WAVE" + Chunk("fmt ", Formato(2)) + dati, "16384"},
        {"rf64.wav", "RF64" + Le32(0xFFFFFFFF) + "WAVE" + Chunk("ds64", std::string(28, '\0')) + Chunk("fmt ", Formato(4)),
         "32768"},
        {"lista_prima.wav", "RIFF" + Le32(60) + "WAVE" + Chunk("LIST", "abc") + Chunk("fmt ", Formato(6)), "49152"},
        {"otto_bit.wav", "RIFF" + Le32(60) + "WAVE" + Chunk("fmt ", Formato(1)), "8192"},
        {"enorme.wav", "RIFF" + Le32(60) + "WAVE" + Chunk("fmt ", Formato(65535)), "4194304"},
        {"blocco_zero.wav", "RIFF" + Le32(60) + "WAVE" + Chunk("fmt ", Formato(0)), nullptr},
        {"fmt_corto.wav", "RIFF" + Le32(60) + "WAVE" + Chunk("fmt ", std::string(8, '\x08')), nullptr},
        {"senza_fmt.wav", "RIFF" + Le32(60) + "WAVE" + dati, nullptr},
        {"flac.wav", "fLaC\0\0\0\x22 and some more", nullptr},
        {"avi.wav", "RIFF" + Le32(60) + "AVI " + Chunk("fmt ", Formato(8)), nullptr},
        {"corto.wav", "RIFF\x24\0\0\0WAV", nullptr},
        {"vuoto.wav", "", nullptr},
    };
    for (const Caso& caso : casi) {
        const std::string file = dir.file(caso.nome);
        std::ofstream(file, std::ios::binary) << caso.byte;
        // The list starts with an entry to show that the function appends and leaves what is
        // there.
        std::vector<std::string> argomenti = {"-y"};
        AggiungiIngressoFFmpeg(argomenti, file);
        std::vector<std::string> attesi = {"-y"};
        // ffmpeg applies input options to the next -i, so the option has to stand before it.
        if (caso.pacchetto != nullptr) attesi.insert(attesi.end(), {"-max_size", caso.pacchetto});
        attesi.insert(attesi.end(), {"-i", FileFFmpeg(file)});
        EXPECT_EQ(argomenti, attesi) << caso.nome;
    }
    // A missing file, and a pipe, which must not even be opened: its bytes are ffmpeg's.
    const std::string tubo = dir.file("tubo.wav");
    // Nobody writes to this FIFO, so opening it for reading in the ordinary way would block and
    // the test would hang.
    ASSERT_EQ(::mkfifo(tubo.c_str(), 0600), 0);
    for (const std::string& file : {dir.file("manca.wav"), tubo}) {
        std::vector<std::string> argomenti;
        AggiungiIngressoFFmpeg(argomenti, file);
        EXPECT_EQ(argomenti, (std::vector<std::string>{"-i", FileFFmpeg(file)}));
    }
}

// The mixer's sum, limiter and measure over stems of different lengths give the very same
// bytes and the same measure with the bigger packets as with ffmpeg's own; a FLAC among
// them is read as before.
TEST(AggiungiIngressoFFmpeg, BiggerPacketsLeaveTheMixAsItWas) {
    const std::string ffmpeg = TrovaFFmpeg();
    if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg missing";
    CartellaTest dir;
    // None of these is a multiple of 8192, so each float stem ends in a partial packet: 97001 is
    // 11 full ones and 6889 frames. The stems also end at different points of the mix.
    const uint32_t frame[] = {61'000, 23'500, 97'001};
    std::vector<std::string> stem;
    for (int i = 0; i < 3; ++i) {
        stem.push_back(dir.file("stem" + std::to_string(i) + ".wav"));
        wav_finto::ScriviWavFloat(stem.back(), 48000, 2, frame[i], [i](uint32_t j) {
            // The products are computed in double from the left, so j * j cannot overflow its 32
            // bits. Each stem can reach 0.45, so the sum of the five can pass 0.97 and put the
            // limiter to work.
            return static_cast<float>(0.4 * std::sin(0.001 * (i + 2) * j) + 0.05 * std::sin(0.37 * j * j));
        });
    }
    // ffmpeg's own 16-bit WAV and a FLAC join the float stems.
    for (size_t i = 0; i < 2; ++i) {
        // A copy, not a reference: the push_back on the next line may move the vector's elements.
        const std::string sorgente = stem[i];
        stem.push_back(dir.file(i == 0 ? "stem3.wav" : "stem4.flac"));
        ASSERT_EQ(platform::EseguiProgramma(ffmpeg, {"-nostdin", "-loglevel", "error", "-i", sorgente, "-af",
                                                     "volume=0.5", "-c:a", i == 0 ? "pcm_s16le" : "flac", "-y",
                                                     stem.back()})
                      .codiceUscita,
                  0);
    }
    const std::string grafo =
        "amix=inputs=5:duration=longest:dropout_transition=0:normalize=0,aresample=48000,"
        "alimiter=limit=0.97:level=disabled:attack=50:release=300:asc=0[mix];[mix]asplit=2[wav][mis];"
        "[mis]ebur128=peak=true[misout]";
    // Runs the same graph on the same stems; only the way the inputs are added differs between the
    // two calls.
    auto mixa = [&](bool grandi, const std::string& uscita, std::string& misura) {
        std::vector<std::string> argomenti = {"-nostdin", "-nostats", "-loglevel", "info"};
        for (const std::string& s : stem) {
            if (grandi) {
                AggiungiIngressoFFmpeg(argomenti, s);
            } else {
                argomenti.insert(argomenti.end(), {"-i", FileFFmpeg(s)});
            }
        }
        argomenti.insert(argomenti.end(), {"-filter_complex", grafo, "-map", "[wav]", "-c:a", "pcm_f32le", "-y",
                                           uscita, "-map", "[misout]", "-f", "null", "-"});
        const platform::RisultatoProgramma r = platform::EseguiProgramma(ffmpeg, argomenti);
        // rfind gives npos when there is no summary, and substr would throw on it; min turns it
        // into the string's length, which yields an empty measure.
        misura = r.uscita.substr(std::min(r.uscita.size(), r.uscita.rfind("Summary:")));
        return r.codiceUscita;
    };
    std::string misuraPiccoli;
    std::string misuraGrandi;
    ASSERT_EQ(mixa(false, dir.file("piccoli.wav"), misuraPiccoli), 0);
    ASSERT_EQ(mixa(true, dir.file("grandi.wav"), misuraGrandi), 0);
    // Guards the comparison below, which two empty measures would pass.
    EXPECT_NE(misuraGrandi.find("Integrated loudness"), std::string::npos) << misuraGrandi;
    EXPECT_EQ(misuraGrandi, misuraPiccoli);
    std::vector<uint8_t> piccoli;
    std::vector<uint8_t> grandi;
    ASSERT_TRUE(platform::LeggiFileBinario(dir.file("piccoli.wav"), piccoli));
    ASSERT_TRUE(platform::LeggiFileBinario(dir.file("grandi.wav"), grandi));
    // The longest stem has 97001 frames of two 4-byte floats, 776008 bytes, so the file must hold
    // the whole mix plus its header.
    EXPECT_GT(piccoli.size(), 97'001U * 8U);
    EXPECT_TRUE(piccoli == grandi);
}

TEST(TrovaFFmpeg, TheSystemsProgramNeverOneInTheWorkingFolder) {
    CartellaTest dir;
    const std::string piantato = dir.file("ffmpeg");
    fs::copy_file(kHelpers + "/tobrisa_exit", piantato);
    AmbienteProva ambiente;
    // A "." in PATH names the working folder, where the planted program lies under the right name
    // once the folder is changed below.
    ambiente.Imposta("PATH", ".");
    const fs::path prima = fs::current_path();
    fs::current_path(dir.percorso());
    const std::string trovato = TrovaFFmpeg();
    // Restored before the checks, since the working folder belongs to the whole process and the
    // temporary one should not stay in use.
    fs::current_path(prima);
    EXPECT_NE(fs::path(trovato).parent_path(), dir.percorso()) << trovato;
    EXPECT_TRUE(fs::path(trovato).is_absolute()) << trovato;
    EXPECT_TRUE(fs::is_regular_file(trovato)) << trovato;
}

TEST(TrovaIR, ResourcesFolderFirstThenTheNameItself) {
    CartellaTest dir;
    const std::string risposta = dir.file("sala.wav");
    std::ofstream(risposta) << "x";
    // A full path to an existing file comes back unchanged; a missing file and an empty name both
    // give an empty string.
    EXPECT_EQ(TrovaIR(risposta), risposta);
    EXPECT_EQ(TrovaIR(dir.file("manca.wav")), "");
    EXPECT_EQ(TrovaIR(""), "");

    // A response installed in the resources' "ir" folder is found by its name.
    const fs::path cartellaIR = fs::path(platform::CartellaRisorse()) / "ir";
    // Remembers whether the test creates the folder, so that at the end it removes only its own
    // and leaves an installed one in place.
    const bool nuova = !fs::exists(cartellaIR);
    fs::create_directories(cartellaIR);
    // The process id keeps the name apart from installed responses and from another run of the
    // tests at the same time.
    const std::string nome = "tobrisa_prova_" + std::to_string(::getpid()) + ".wav";
    std::ofstream((cartellaIR / nome).string()) << "x";
    EXPECT_EQ(TrovaIR(nome), (cartellaIR / nome).string());
    fs::remove(cartellaIR / nome);
    if (nuova) fs::remove(cartellaIR);
    EXPECT_EQ(TrovaIR(nome), "");
}

TEST(StatoMixer, NextPreviewWindow) {
    struct Caso {
        int32_t fase2;
        int32_t attesa;
    };
    // The positive rows fit 1.6 times the seconds plus 20, kept between 90 and 240: 45 gives 92
    // and 100 gives 180, while 30 would give 68 and becomes 90, and 200 would give 340 and becomes
    // 240. Zero or a negative duration gives 100.
    for (const Caso c : {Caso{0, 100}, Caso{-4, 100}, Caso{50, 100}, Caso{100, 180}, Caso{200, 240}, Caso{30, 90},
                         Caso{44, 90}, Caso{45, 92}}) {
        StatoAudioMixer.Anteprima.PreDurataFase2Sec = c.fase2;
        EXPECT_EQ(PreFinestraProssima(), c.attesa) << c.fase2;
    }
    // No fixture here, so the global state has to be put back by hand.
    ReimpostaStatoAudioMixer();
}

TEST(StatoMixer, ReferenceCleanUpDeletesOnlyTheGuidelessRender) {
    CartellaTest dir;
    const std::string principale = dir.file("brano.wav");
    const std::string riferimento = dir.file("senza_guida.wav");
    std::ofstream(principale) << "p";
    std::ofstream(riferimento) << "r";
    StatoAudioMixer.Interruttori.MixerWavPrincipale = principale;
    StatoAudioMixer.Interruttori.MixerWavRiferimento = riferimento;
    PulisciRiferimentoMixer();
    EXPECT_TRUE(fs::exists(principale));
    EXPECT_FALSE(fs::exists(riferimento));
    // The main render stays on disk, but its path is forgotten together with the other one.
    EXPECT_EQ(StatoAudioMixer.Interruttori.MixerWavPrincipale, "");
    EXPECT_EQ(StatoAudioMixer.Interruttori.MixerWavRiferimento, "");
    PulisciRiferimentoMixer();  // nothing set: nothing happens
}

TEST_F(EseguiFFmpegTest, ContinuaMixerPumpsAndFollowsTheFlag) {
    // With no flag attached the answer is to go on, and the call has still given the UI one turn.
    EXPECT_TRUE(ContinuaMixer());
    EXPECT_EQ(GiriUI, 1);
    StatoAudioMixer.Agganci.MixerAnnullaFlag = &Annulla;
    AzzeraStatoCedeUI();
    EXPECT_TRUE(ContinuaMixer());
    // Set directly, without the pump: the answer follows the flag's present value.
    Annulla = true;
    EXPECT_FALSE(ContinuaMixer());
}

}  // namespace
